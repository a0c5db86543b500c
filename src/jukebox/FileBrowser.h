#pragma once
// The jukebox file browser: lists the sub-directories and the files it plays
// (TUN files, worlds, ZIP archives) of the current directory in columns over
// the main box, moves a highlight with the arrow keys (and PgUp, PgDn, Home,
// End, or the first letters of a name), enters directories and the folders
// of a ZIP archive, deletes TUN files after a yes/no question and returns the
// chosen file name (relative to the directory it leaves current) or "" when
// the user presses Escape.
#include <optional>
#include <string>

#include "jukebox/BrowserEntries.h"
#include "jukebox/BrowserPlace.h"
#include "terminal/Terminal.h"
#include "terminal/TextScreen.h"
#include "world/WorldCollection.h"

namespace melotar {

// Where the browser opens and, after it returns a name, where it stood:
// a BrowserPlace (BrowserPlace.h).

// Runs the browser on the current directory, or in `place` when it names an
// archive. Saves the visible page to spare page 1 and restores it on return;
// the cursor is left hidden. A world inside an archive is returned as the
// archive's name, "/" and the member's name inside it. A world that holds no
// music or cannot be read is not returned: the information row says why.
std::string ChooseFile(TextScreen& screen, Terminal& terminal, BrowserPlace& place);
// The same from the current directory, or from the top of `archive`.
std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive = {});
// The same; when the choice is a world inside an archive, `member` names it
// (the archive and the member's place) and the name returned is only shown.
std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive,
                       std::optional<world::ArchivePath>& member);

}  // namespace melotar
