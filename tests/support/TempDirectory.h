#pragma once
// A fresh, uniquely named temporary directory for one test, removed with
// everything in it afterwards (read-only entries included). Every test that
// touches the file system makes its files here, so copies of a test running
// at once, or two build trees sharing /tmp, never meet.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace melotar::testing {

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempDirectory {
 public:
  explicit TempDirectory(const std::string& prefix = "melotar-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes bytes to a file inside the directory and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    writeFile(file, bytes);
    return file;
  }

 private:
  std::filesystem::path path_;
};

// A TempDirectory made the current directory for one test; the previous
// current directory comes back before the directory is removed.
class CurrentTempDirectory : public TempDirectory {
 public:
  explicit CurrentTempDirectory(const std::string& prefix = "melotar-test")
      : TempDirectory(prefix), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~CurrentTempDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace melotar::testing
