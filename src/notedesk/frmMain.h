#pragma once
// frmMain, notedesk's main window: the collection title, the song list, Play,
// the test field and the line being played; the File and Help menus.
#include <string>
#include <string_view>

namespace melotar::forms {
class Form;
}  // namespace melotar::forms

namespace melotar::notedesk {

struct NotedeskState;

forms::Form& BuildFrmMain(NotedeskState& desk);

// load collection: fills lstSongs and lblMusicTitle of frmMain from the TUN
// file at `path` (".tun" appended unless it ends so), or shows "Error in
// program!" and leaves the list and title as they were.
void LoadCollectionIntoList(NotedeskState& desk, std::string_view path);

// The time of day as "hh:mm:ss", the seconds rounded to the nearest second.
std::string FormatTimeOfDay(double secondsSinceMidnight);

}  // namespace melotar::notedesk
