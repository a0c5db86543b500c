#include "melotar/SongPlayback.h"

#include <cmath>
#include <memory>

#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "melotar/InputFile.h"
#include "music/Drums.h"
#include "music/JukeboxSongWalk.h"
#include "music/JukeboxTimer.h"
#include "music/LinePlayer.h"
#include "music/NotationTranslator.h"
#include "music/SongData.h"
#include "music/SongNavigation.h"
#include "music/ZztEngine.h"

namespace melotar {
namespace {

class SilentStriker : public notedesk::NoteStriker {
 public:
  void strike(std::string_view) override {}
};

// One playback tick in clock ticks of 18.2 per second, a little over half a
// unit of 1/400 s so that the tone output makes it exactly one tick.
constexpr float kOnePlaybackTickInClockTicks = 0.03f;

}  // namespace

std::optional<Translator> TranslatorNamed(std::string_view name) {
  if (name == "jukebox" || name == "player") return Translator::Jukebox;
  if (name == "studio" || name == "notedesk") return Translator::Notedesk;
  if (name == "zzt") return Translator::Zzt;
  return std::nullopt;
}

std::string_view TranslatorName(Translator translator) {
  switch (translator) {
    case Translator::Jukebox: return "jukebox";
    case Translator::Notedesk: return "studio";
    case Translator::Zzt: return "zzt";
  }
  return "jukebox";
}

std::vector<IndexedSong> LoadCollectionAsJukebox(CollectionPlayState& state, const CollectionSource& collection) {
  collection.requireReadable();
  LoadDrumTable(state.drumTable);
  SongLibrary& library = state.library;
  library.OpenLibrary(collection.openCollection());
  library.LoadCollection();
  std::vector<IndexedSong> songs;
  for (std::int32_t song = 1; song <= SongLibrary::kMaxSongs; ++song) {
    if (library.songStartLine(song) > 0) songs.push_back({song, library.songLength(song)});
  }
  return songs;
}

std::vector<std::int32_t> MissingSongNumbers(const std::vector<IndexedSong>& songs) {
  std::vector<std::int32_t> missing;
  std::int32_t expected = 1;
  for (const IndexedSong& song : songs) {
    for (; expected < song.number; ++expected) missing.push_back(expected);
    expected = song.number + 1;
  }
  return missing;
}

namespace {

// The symbol positions of a music line as the line loop goes through them.
// `playRange(line, first, last)` plays the symbols at positions first..last
// of `line` (a symbol may take the one after it too) and returns the
// position after the last one it played.
template <class PlayRange>
void ForEachSymbol(std::string_view musicLine, PlayRange playRange) {
  // The length is taken once, when the line starts, as the line loop does.
  playRange(musicLine, 1, static_cast<std::int32_t>(musicLine.size()));
}

// The same for the next line of the library, read in pieces as it plays.
template <class PlayRange>
void ForEachSymbol(SongLibrary& library, PlayRange playRange) {
  ForEachSymbolInPieces(library, playRange);
}

std::int32_t PlaySymbols(TranslatorState& state, ToneOutput& tone, std::string_view musicLine, std::int32_t first,
                         std::int32_t last) {
  std::int32_t position = first;
  for (; position <= last; ++position) PlaySymbol(state, tone, musicLine, position, {});
  return position;
}

}  // namespace

void PlayLineAsJukebox(TranslatorState& state, ToneOutput& tone, std::string_view musicLine) {
  StartMusicLine(state, tone);
  ForEachSymbol(musicLine, [&](std::string_view line, std::int32_t first, std::int32_t last) {
    return PlaySymbols(state, tone, line, first, last);
  });
}

void PlayLineAsJukebox(TranslatorState& state, ToneOutput& tone, SongLibrary& library) {
  StartMusicLine(state, tone);
  ForEachSymbol(library, [&](std::string_view line, std::int32_t first, std::int32_t last) {
    return PlaySymbols(state, tone, line, first, last);
  });
}

void PlayLineAsJukebox(TranslatorState& state, JukeboxTimer& timer, std::string_view musicLine) {
  timer.startLine(state);
  ForEachSymbol(musicLine, [&](std::string_view line, std::int32_t first, std::int32_t last) {
    return timer.playSymbols(state, line, first, last);
  });
}

void PlayLineAsJukebox(TranslatorState& state, JukeboxTimer& timer, SongLibrary& library) {
  TimeLineAsJukebox(state, timer, library);
}

void PlayLineAsNotedesk(ToneOutput& tone, std::string_view musicLine) {
  SilentStriker striker;
  notedesk::PlayMusicLine(musicLine, tone, striker);
}

void PlayNotedeskSongInPieces(ToneOutput& tone, const CollectionSource& collection, std::int32_t song) {
  SilentStriker striker;
  notedesk::MusicLinePlayer player(tone, striker);
  std::unique_ptr<ByteSource> bytes;
  try {
    bytes = collection.openBytes();
  } catch (const RunTimeError&) {
    return;  // a file gone since it was indexed plays as no song
  }
  notedesk::ForEachSongLineInPieces(
      *bytes, song, [&](std::string_view piece) { player.feed(piece); }, [&] { player.finish(); });
}

void PlayLineAsZzt(ToneOutput& tone, std::string_view musicLine) {
  tone.playMusic("mb");
  for (const zzt::ZztNote& note : zzt::ParseZztLine(musicLine)) {
    if (note.kind == zzt::NoteKind::Drum) {
      const auto values = zzt::DrumFrequenciesHz(note.drum);
      for (const std::int32_t valueHz : values) {
        tone.playTone(static_cast<int>(std::lround(zzt::SpeakerFrequencyHz(valueHz))), kOnePlaybackTickInClockTicks);
      }
      const double restTicks =
          note.durationTicks - static_cast<double>(values.size()) * kPlaybackTickSeconds / zzt::kTickSeconds;
      tone.playTone(0, static_cast<float>(restTicks));
      continue;
    }
    const int frequencyHz = note.kind == zzt::NoteKind::Tone
                                ? static_cast<int>(std::lround(zzt::SpeakerFrequencyHz(note.tableFrequencyHz)))
                                : 0;
    tone.playTone(frequencyHz, static_cast<float>(note.durationTicks));
  }
}

double JukeboxPlayingSeconds(CollectionPlayState& state, std::int32_t song, const LineDone& lineDone) {
  // One line at a time, so a song of long lines holds only one of them.
  JukeboxTimer timer;
  ForEachJukeboxSongLineInPieces(state, song, [&](SongLibrary& library) {
    PlayLineAsJukebox(state, timer, library);
    if (lineDone) lineDone();
  });
  return PlaybackTicksToSeconds(timer.soundEndTick());
}

double JukeboxLinesPlayingSeconds(CollectionPlayState& state, const std::vector<std::string>& lines) {
  JukeboxTimer timer;
  for (const std::string& line : lines) PlayLineAsJukebox(state, timer, line);
  return PlaybackTicksToSeconds(timer.soundEndTick());
}

void ParseZztLineInPieces(SongLibrary& library, const std::function<void(std::span<const zzt::ZztNote>)>& useNotes) {
  zzt::ZztLineParser parser;
  std::string piece;
  std::vector<zzt::ZztNote> notes;
  for (bool ended = false; !ended;) {
    piece.clear();
    ended = library.ReadLinePiece(piece, kLinePieceBytes);
    parser.feed(piece, notes);
    if (ended) parser.finish(notes);
    useNotes(notes);
    notes.clear();
  }
}

double ZztPlayingSeconds(CollectionPlayState& state, std::int32_t song, const LineDone& lineDone) {
  std::int64_t ticks = 0;
  std::string piece;  // one buffer for every line of the song
  ForEachJukeboxSongLineInPieces(state, song, [&](SongLibrary& library) {
    zzt::ZztTickCounter counter;
    for (bool ended = false; !ended;) {
      piece.clear();
      ended = library.ReadLinePiece(piece, kLinePieceBytes);
      counter.feed(piece);
    }
    ticks += counter.ticks();
    if (lineDone) lineDone();
  });
  return static_cast<double>(ticks) * zzt::kTickSeconds;
}

double PlaybackTicksToSeconds(std::int64_t ticks) {
  return static_cast<double>(ticks) * static_cast<double>(kTickDivisor) / static_cast<double>(kTimerInputHz);
}

}  // namespace melotar
