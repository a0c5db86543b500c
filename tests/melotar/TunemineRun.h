#pragma once
// tunemine run as a user would, with its four answers piped in, and TUN text
// compared without the generation date and time that differ between runs.
#include <cstdio>
#include <filesystem>
#include <string>

namespace melotar::testing {

// The file without its generation date and time lines.
inline std::string WithoutTimestamp(const std::string& tun) {
  std::string kept;
  std::size_t start = 0;
  while (start < tun.size()) {
    std::size_t end = tun.find('\n', start);
    end = end == std::string::npos ? tun.size() : end + 1;
    const std::string line = tun.substr(start, end - start);
    if (line.rfind("; $GENDATE ", 0) != 0 && line.rfind("; $GENTIME ", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

inline bool RunTunemine(const std::filesystem::path& world, const std::filesystem::path& output,
                        const std::string& title, const std::string& minimumLength) {
  const std::string command = std::string(MELOTAR_BIN_DIR) + "/tunemine > /dev/null";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  std::fprintf(pipe, "%s\n%s\n%s\n%s\n", world.c_str(), output.c_str(), title.c_str(), minimumLength.c_str());
  return ::pclose(pipe) == 0;
}

}  // namespace melotar::testing
