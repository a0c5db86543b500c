#pragma once
// Helpers shared by the fuzz targets.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace melotar::fuzz {

// Aborts with a message when an invariant fails, so libFuzzer keeps the input.
inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
  }
}

// Memory-backed when the machine has it: each input is written to a file.
inline std::string scratchDirectory() { return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

// A scratch file of this process, rewritten for every input.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view stem) {
    path_ = scratchDirectory() + "/melotar-fuzz-" + std::string(stem) + "-" + std::to_string(::getpid());
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  const std::string& write(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    check(f != nullptr, "scratch file opens");
    if (size > 0) check(std::fwrite(data, 1, size, f) == size, "scratch file written");
    std::fclose(f);
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Splits bytes into lines the way the collection readers do: CR LF, a lone
// CR and a lone LF each end a line; a last line without an end counts.
inline std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

}  // namespace melotar::fuzz
