/*
 * Turns what the page opens into one collection text, kept in source_, from which the description,
 * the song lists and the WAV files are then made. A single file goes through openFile, which
 * converts a world and takes other bytes as they are; an archive comes in as addArchiveWorld calls
 * followed by finishArchive. Both ways end in hold and return an empty string on success or a
 * message that begins with the name.
 */
#include "WebCollection.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "WebSongJobs.h"
#include "common/RunTimeError.h"
#include "melotar/CollectionInfo.h"
#include "melotar/ErrorText.h"
#include "melotar/SongPlayback.h"
#include "music/SongNavigation.h"
#include "platform/LocalTime.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"
#include "world/WorldReader.h"

namespace melotar::web {
namespace {

// "name: message", unless the message already begins with the name.
std::string Prefixed(const std::string& name, const std::string& message) {
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  return message.rfind(name + ": ", 0) == 0 ? message : name + ": " + message;
}

}  // namespace

// Needs name_ set beforehand. What the trial read throws is left to the callers, which turn it
// into their message.
void WebCollection::hold(std::string text) {
  source_ = melotar::CollectionSource::Held(std::move(text), name_);
  // Read once here so that a file the reader refuses says so now.
  CollectionPlayState state;
  melotar::LoadCollectionAsJukebox(state, source_);
}

std::string WebCollection::openFile(const std::string& name, const std::string& bytes) {
  name_ = name;
  try {
    if (bytes.empty()) return name + ": is empty";
    if (world::IsWorldFileName(name)) {
      // Checked before the world is read; a file of exactly the limit is still accepted.
      if (bytes.size() > world::kMaxWorldBytes) return name + ": " + world::WorldTooLarge().what();
      try {
        // The result is dropped: the call is here for NotAWorld, whose message goes back to the
        // page.
        world::ReadWorld(bytes);
      } catch (const world::NotAWorld& error) {
        return name + ": " + error.what();
      }
      const auto [date, time] = LocalDateAndTime();
      const world::WorldTun tun =
          world::MakePlayerCollection(bytes, std::filesystem::path(name).stem().string(), date, time);
      // Damage does not fail the opening; it is kept as a note, and the songs that were found
      // still play.
      note_ = world::DamageNote(tun);
      hold(tun.text);
    } else {
      hold(bytes);
    }
    return {};
  } catch (const RunTimeError& error) {
    return Prefixed(name, melotar::ErrorLine(error));
  } catch (const std::exception& error) {
    return Prefixed(name, error.what());
  }
}

// Only queues the world; nothing is read or checked until finishArchive.
void WebCollection::addArchiveWorld(const std::string& member, const std::string& bytes) {
  pendingWorlds_.emplace_back(member, bytes);
}

std::string WebCollection::finishArchive(const std::string& title) {
  name_ = title;
  try {
    const auto [date, time] = LocalDateAndTime();
    world::ArchiveCollection collection(title, date, time);
    for (const auto& [member, bytes] : pendingWorlds_) {
      if (bytes.size() > world::kMaxWorldBytes) {
        // A world over the limit is named in the note and left out, and the others still go in.
        note_ += (note_.empty() ? "" : "; ") + member + ": " + world::WorldTooLarge().what();
        continue;
      }
      collection.addWorld(member, bytes);
      members_.push_back(member);
      // A running total, parallel to members_: worlds with 3, 0 and 4 songs give 3, 3 and 7.
      lastSongs_.push_back(collection.songCount());
    }
    pendingWorlds_.clear();
    if (members_.empty()) return title + ": it holds no world that can be read";
    hold(collection.text());
    return {};
  } catch (const RunTimeError& error) {
    return Prefixed(title, melotar::ErrorLine(error));
  } catch (const std::exception& error) {
    return Prefixed(title, error.what());
  }
}

std::string WebCollection::describeJson(const std::string& translator) const {
  const melotar::Translator chosen = TranslatorOf(translator);
  // notedesk's times are jukebox's in the list, as melotar info gives them.
  const melotar::CollectionInfo info =
      melotar::DescribeCollection(source_, chosen == melotar::Translator::Zzt ? chosen : melotar::Translator::Jukebox);
  std::ostringstream out;
  melotar::WriteCollectionJson(out, info);
  std::string json = out.str();
  // The page's own fields after melotar info's: the note and, for an
  // archive, the world of each song (by song order).
  std::string extra = ", \"note\": " + melotar::JsonString(note_) + ", \"worlds\": [";
  // For a single file the list of worlds stays empty.
  if (!members_.empty()) {
    for (std::size_t i = 0; i < info.songs.size(); ++i)
      extra += (i ? ", " : "") + std::to_string(WorldOfSong(info.songs[i].number));
  }
  extra += "], \"members\": [";
  for (std::size_t i = 0; i < members_.size(); ++i) extra += (i ? ", " : "") + melotar::JsonString(members_[i]);
  extra += "]";
  // The last brace closes the outer object, so the extra fields, which start with a comma, go in
  // just before it.
  const std::size_t close = json.rfind('}');
  if (close == std::string::npos) return json;
  return json.substr(0, close) + extra + json.substr(close);
}

// Finds the first total that is not below the number. With totals 3, 3 and 7, song 3 belongs to
// world 0 and song 4 to world 2, passing the world without songs. A number beyond the last total
// falls to the last world, so lastSongs_ must not be empty.
std::size_t WebCollection::WorldOfSong(std::int64_t number) const {
  const auto last = std::lower_bound(lastSongs_.begin(), lastSongs_.end(), number);
  return last == lastSongs_.end() ? lastSongs_.size() - 1 : static_cast<std::size_t>(last - lastSongs_.begin());
}

std::vector<std::int32_t> WebCollection::songsFor(const std::string& translator) const {
  return SongsTheTranslatorPlays(source_, TranslatorOf(translator));
}

std::string WebCollection::renderWav(const std::vector<std::int32_t>& songs, const std::string& translator,
                                     int sampleRate, int volumePercent) const {
  const melotar::JobSound sound{TranslatorOf(translator), sampleRate, static_cast<float>(volumePercent) / 100.0f};
  return RenderWavFile(source_, songs, sound);
}

}  // namespace melotar::web
