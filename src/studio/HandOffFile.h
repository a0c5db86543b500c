#pragma once
// The hand-off file through which the file-open form passes the chosen path
// to the main form: one line, the path in double quotes, CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace melotar::studio {

inline constexpr std::string_view kHandOffFileName = "lala.tmp";

// Writes `chosenPath` as the hand-off file's one quoted line, as a new file
// that replaces an old one. A symbolic link at `handOffFile` is replaced, never
// written through. Throws RunTimeError when the file cannot be written.
void WriteHandOffFile(const std::filesystem::path& handOffFile, std::string_view chosenPath);

// Reads the first item of the hand-off file (the text of its first line, the
// enclosing double quotes removed) and deletes the file. nullopt when there is
// no file to read; every failure is ignored, as the Open handler needs.
std::optional<std::string> TakeHandOffFile(const std::filesystem::path& handOffFile);

}  // namespace melotar::studio
