// frmMain's load collection: a TUN file, or a world or archive made into a
// collection in memory, read whole into the song list.
#include <optional>
#include <string>
#include <vector>

#include "common/RunTimeError.h"
#include "common/TitleFit.h"
#include "forms/Forms.h"
#include "music/SongData.h"
#include "notedesk/LoadMessages.h"
#include "notedesk/NotedeskState.h"
#include "notedesk/frmMain.h"
#include "platform/LocalTime.h"
#include "platform/TextFile.h"
#include "platform/WorldFile.h"
#include "world/WorldCollection.h"

namespace melotar::notedesk {

using namespace melotar::forms;

namespace {

// The list's rows: its width inside the border.
constexpr std::size_t kSongListTextCols = 52;

// A world's entry " n. Board: object" cut so that the object shows.
std::string WorldEntryText(const std::string& text) {
  const std::size_t dot = text.find(". ");
  if (dot == std::string::npos || dot + 2 >= kSongListTextCols) return text;
  const std::size_t title = dot + 2;
  return text.substr(0, title) + FitSongTitle(std::string_view(text).substr(title), kSongListTextCols - title);
}

}  // namespace

void LoadCollectionIntoList(NotedeskState& desk, std::string_view path) {
  ListBox& lstSongs = *desk.forms.lstSongs;
  Label& lblMusicTitle = *desk.forms.lblMusicTitle;
  // A world keeps its name; only a collection gets ".tun" added.
  const bool isWorld = world::IsPlayableWorldPath(std::string(path));
  const std::string collectionPath = isWorld ? std::string(path) : CollectionPathFor(path);
  try {
    // The whole file is read before the list or the path changes, so a
    // failed load leaves the list, its count, the title and the path of the
    // songs listed as they were.
    // A world (or an archive of worlds) is listed from the collection made
    // of it in memory; the world itself is only read.
    std::optional<std::string> worldCollection;
    LoadedCollection collection;
    std::vector<std::string> skipped;
    if (isWorld) {
      const auto [dateText, timeText] = LocalDateAndTime();
      // Looking at the terminal while an archive is read answers a signal
      // then; keys typed meanwhile wait for the form.
      const auto heartbeat = [&desk] { desk.app.takeInputWhileBusy([](const InputEvent&) { return false; }); };
      worldCollection =
          world::PlayerCollectionText(collectionPath, dateText, timeText, OpenWorldIfRegular, &skipped, heartbeat);
      MemoryByteSource bytes(*worldCollection);
      collection = ReadCollectionEntries(bytes);
    } else {
      FileBytes file(collectionPath);
      collection = ReadCollectionEntries(file);
    }
    desk.worldCollection = std::move(worldCollection);
    desk.collectionPath = collectionPath;
    const int oldCount = SongCountFromTag(lstSongs.tag());
    for (int i = 0; i < oldCount; ++i) lstSongs.removeItem(0);
    desk.entrySongNumbers.clear();
    if (collection.title) lblMusicTitle.setCaption(*collection.title);
    for (const SongEntry& entry : collection.entries) {
      lstSongs.addItem(isWorld ? WorldEntryText(entry.text) : entry.text);
      desk.entrySongNumbers.push_back(entry.songNumber);
    }
    lstSongs.setTag(SongCountTag(static_cast<int>(collection.entries.size())));
    if (isWorld) ShowLoadNotes(desk.app, collectionPath, collection.entries.empty(), skipped);
  } catch (const RunTimeError& error) {
    ShowLoadError(desk.app, collectionPath, error.what());
  } catch (const world::WorldNotPlayable& error) {
    ShowLoadError(desk.app, collectionPath, error.what());
  }
}

}  // namespace melotar::notedesk
