#pragma once
// The hand-off file through which the file-open form passes the chosen path
// to the main form: one line, the path in double quotes, CR LF. Only a
// regular file of that name is ever read or deleted; a symbolic link is
// replaced by a write, never followed; anything else is left alone.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace melotar::notedesk {

inline constexpr std::string_view kHandOffFileName = "lala.tmp";

// Something that is not a file (a directory, a FIFO, a device) stands under
// the hand-off name; it was left alone. what() says so, for the user.
class HandOffInTheWay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `chosenPath` as the hand-off file's one quoted line, as a new file
// that replaces an old one or a symbolic link (never written through). Throws
// HandOffInTheWay when a non-file holds the name, RunTimeError when the file
// cannot be written.
void WriteHandOffFile(const std::filesystem::path& handOffFile, std::string_view chosenPath);

// Reads the path of the hand-off file (all between the first and the last
// double quote of its one line, so any name comes back whole; a file in
// another form gives its first line's first item) and deletes the file. nullopt, with the
// name left as it is, when it is missing or not a regular file of this user
// (a link, a directory, a FIFO: opened without following or waiting); every
// failure is ignored, as the Open handler needs.
std::optional<std::string> TakeHandOffFile(const std::filesystem::path& handOffFile);

// The folders for the hand-off file when the current one cannot be written:
// $XDG_RUNTIME_DIR when it is set to an absolute path, then the temporary folder.
std::vector<std::filesystem::path> HandOffFallbackFolders(const char* xdgRuntimeDir);

// The hand-off file where the file-open form can write it: its usual place
// ("lala.tmp" in the current directory), or the first fallback folder that
// takes it when the usual folder refuses the write. The main form reads it
// from where the last write went.
class HandOffPlace {
 public:
  explicit HandOffPlace(std::filesystem::path usual = std::filesystem::path(kHandOffFileName),
                        std::vector<std::filesystem::path> fallbackFolders = {})
      : usual_(std::move(usual)), fallbackFolders_(std::move(fallbackFolders)) {}

  // As WriteHandOffFile, trying the fallback folders when the usual folder
  // refuses; a non-file under the usual name is reported, not gone around.
  void write(std::string_view chosenPath);
  // As TakeHandOffFile, from where the last write went, else the usual place.
  std::optional<std::string> take();
  // Where the next take() reads.
  const std::filesystem::path& current() const { return written_ ? *written_ : usual_; }

 private:
  std::filesystem::path usual_;
  std::vector<std::filesystem::path> fallbackFolders_;
  std::optional<std::filesystem::path> written_;
};

}  // namespace melotar::notedesk
