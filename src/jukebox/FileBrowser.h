#pragma once
// The jukebox file browser: lists the sub-directories and TUN files of the
// current directory in columns over the main box, moves a highlight with the
// arrow keys, enters directories, deletes files after a yes/no question and
// returns the chosen file name (relative to the directory it leaves current)
// or "" when the user presses Escape.
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "terminal/Terminal.h"
#include "terminal/TextScreen.h"
#include "world/WorldCollection.h"

namespace melotar {

// Character 255 ends a directory entry; it is the only mark that tells a
// directory from a file and shows as a blank cell.
inline constexpr char kDirectoryMark = '\xFF';

// The entries of one listing of `directory`: "..", then the sub-directories,
// then the files whose names end in ".tun", ".zzt", ".szt", ".sav" or ".zip"
// in any case (TUN files, worlds, saved games, archives), each group sorted by
// name without regard to case; names that start with "." are left out.
// Directory entries carry kDirectoryMark at their end. Returns the number of
// TUN files through `tunCount`. Bytes compare as unsigned, so names with
// bytes of 128 and above (CP437 letters, UTF-8) sort after the ASCII ones.
// When the directory cannot be read (wholly or part way), `listingError`, if
// given, receives the error and the entries hold what could be read.
std::vector<std::string> ListBrowserEntries(const std::string& directory, int& tunCount,
                                            std::error_code* listingError = nullptr);

// True for a file without any write permission: read-only, as a DOS file
// with that attribute, so the player neither deletes nor writes it, whoever
// runs it.
bool IsReadOnlyFile(const std::string& name);

// Runs the browser on the current directory. Saves the visible page to spare
// page 1 and restores it on return; the cursor is left hidden.
// With `archive`, a ZIP file in the current directory, the browser starts
// showing the worlds inside it.
std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive = {});
// The same; when the choice is a world inside an archive, `member` names it
// (the archive and the member's place) and the name returned is only shown.
std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive,
                       std::optional<world::ArchivePath>& member);

}  // namespace melotar
