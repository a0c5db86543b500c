#pragma once
// Songs of a collection played as the programs play them, offline: through
// jukebox's translator (line reset, one symbol at a time, the half-note rest
// between songs), notedesk's (its own song search and rules) or the game's own
// engine, on a virtual clock so that a song of minutes takes milliseconds.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "melotar/InputFile.h"
#include "music/JukeboxSongWalk.h"
#include "music/SongNavigation.h"
#include "music/ZztEngine.h"
#include "sound/ToneOutput.h"

namespace melotar {
class JukeboxTimer;
class VirtualClockSpeaker;
}  // namespace melotar

namespace melotar {

enum class Translator { Jukebox, Notedesk, Zzt };

// "jukebox" (also "player"), "studio" (also "notedesk"), "zzt".
std::optional<Translator> TranslatorNamed(std::string_view name);
std::string_view TranslatorName(Translator translator);

// A song that has a start marker, with the number of its body lines.
struct IndexedSong {
  std::int32_t number = 0;
  std::int32_t lines = 0;
};

// The collection as jukebox reads it: headers, index, song lengths; unlike
// jukebox it also takes a collection whose numbers have gaps, and returns
// the songs that exist in number order. Throws Refusal for what is not
// a regular file with content, RunTimeError when the file cannot be read.
std::vector<IndexedSong> LoadCollectionAsJukebox(CollectionPlayState& state, const CollectionSource& collection);

// The numbers from 1 up to the highest song that have no song.
std::vector<std::int32_t> MissingSongNumbers(const std::vector<IndexedSong>& songs);

// The walk of a song as jukebox reads it lives with the engines, where the
// player's time row uses it too.
using melotar::ForEachJukeboxSongLineInPieces;

// Plays one music line as jukebox's line loop does: the reset string, the
// notation state reset, then one PlaySymbol per symbol position.
void PlayLineAsJukebox(TranslatorState& state, ToneOutput& tone, std::string_view musicLine);

// The same for the next line of the collection, read in pieces as it plays,
// so that a line of any length holds a few kilobytes.
void PlayLineAsJukebox(TranslatorState& state, ToneOutput& tone, SongLibrary& library);

// The same two, timed by the translator's note lengths alone (JukeboxTimer):
// what the tone output would queue, without one.
void PlayLineAsJukebox(TranslatorState& state, JukeboxTimer& timer, std::string_view musicLine);
void PlayLineAsJukebox(TranslatorState& state, JukeboxTimer& timer, SongLibrary& library);

// Plays one music line as notedesk does.
void PlayLineAsNotedesk(ToneOutput& tone, std::string_view musicLine);

// Plays song `song` of the collection as notedesk finds and plays it, each
// line read from the file in pieces as it plays, so no line is held whole.
void PlayNotedeskSongInPieces(ToneOutput& tone, const CollectionSource& collection, std::int32_t song);

// Plays the game's notes of one line through a tone output (for the live
// speaker): notes and rests in clock ticks, each drum value for one playback
// tick, the frequencies rounded to whole hertz.
void PlayLineAsZzt(ToneOutput& tone, std::string_view musicLine);

// How long jukebox plays song `song`, from its first line's reset string to
// the end of its last note, summed from the notes the tone output queues
// (JukeboxTimer, equal to the virtual clock's timeline), each line played
// from the file in pieces. The rest between songs is not part of it.
// `lineDone` is called after each line.
using LineDone = std::function<void()>;
double JukeboxPlayingSeconds(CollectionPlayState& state, std::int32_t song, const LineDone& lineDone = {});
// The same for music lines played one after the other (the drum table of
// `state` loaded).
double JukeboxLinesPlayingSeconds(CollectionPlayState& state, const std::vector<std::string>& lines);

// The game's notes of the next line of the library, parsed as the line is
// read in pieces and handed to `useNotes` a piece's worth at a time.
void ParseZztLineInPieces(SongLibrary& library, const std::function<void(std::span<const zzt::ZztNote>)>& useNotes);

// How long the game plays the lines of song `song`.
double ZztPlayingSeconds(CollectionPlayState& state, std::int32_t song, const LineDone& lineDone = {});

// Seconds of `ticks` playback ticks.
double PlaybackTicksToSeconds(std::int64_t ticks);

}  // namespace melotar
