/*
 * Turns one key per call into a change of the player's state, and tells the caller through
 * CommandOutcome how the pass goes on. The keys that move between songs only set the current song
 * and blank its row; moving to that song's lines is left to the pass. Stop, a line back and a
 * click on the current song move the reading position here. Clicks and postponed naming requests
 * also arrive as key strings and are decoded by their own functions. Naming a song holds the pass
 * until its prompt or message is finished.
 */
#include "jukebox/Commands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "common/AsciiText.h"
#include "common/NumberText.h"
#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "jukebox/FavouriteKey.h"
#include "jukebox/FileBrowser.h"
#include "jukebox/KeyHelp.h"
#include "jukebox/MainLoop.h"
#include "jukebox/Meters.h"
#include "jukebox/PlayerMouse.h"
#include "jukebox/Shuffle.h"
#include "jukebox/SongGrid.h"
#include "jukebox/Widgets.h"
#include "music/SongNavigation.h"
#include "platform/UserDataFolder.h"
#include "terminal/Keys.h"
#include "terminal/LineInput.h"

namespace melotar {
namespace {

// Songs per row of the song grid: the up and down arrows move one row.
constexpr std::int32_t kSongsPerGridRow = 17;

constexpr int kPromptTextRow = 10;
constexpr int kMessageTextRow = 11;
constexpr std::size_t kTextRowWidth = 50;

const std::string kBlankTextRow(kTextRowWidth, ' ');

// The length is given because the text begins with byte 0: a string_view made from the bare
// literal would stop there and be empty.
constexpr std::string_view kNameSongPrefix{"\0\xFE", 2};

// With the error_code overload a directory that is gone does not throw, so quitting and restarting
// go on regardless.
void ChangeToStartDirectory(const JukeboxState& state) {
  std::error_code ec;
  std::filesystem::current_path(state.startDirectory, ec);
}

// Wraps at the end: with 20 songs, 20 becomes 21, which is past the count, and so 1.
void NextSong(JukeboxState& state, TextScreen& screen) {
  ClearSongRow(screen);
  ++state.currentSong;
  if (state.currentSong > state.library.songCount()) state.currentSong = 1;
}

// Wraps the other way: song 1 becomes 0 and then the last song.
void PreviousSong(JukeboxState& state, TextScreen& screen) {
  ClearSongRow(screen);
  --state.currentSong;
  if (state.currentSong < 1) state.currentSong = state.library.songCount();
}

void SongsBack(JukeboxState& state, TextScreen& screen) {
  ClearSongRow(screen);
  // A row step stops at the first song instead of wrapping: from song 10, 10 - 17 = -7 gives 1.
  state.currentSong = std::max<std::int32_t>(1, state.currentSong - kSongsPerGridRow);
}

void SongsOn(JukeboxState& state, TextScreen& screen) {
  ClearSongRow(screen);
  // Likewise at the end: with 40 songs, a step from song 30 would reach 47 and gives 40.
  state.currentSong = std::min<std::int32_t>(state.library.songCount(), state.currentSong + kSongsPerGridRow);
}

// A click on a song number: that song plays from its start, also when it
// is the one playing or the player was stopped or paused.
CommandOutcome PlaySongClicked(JukeboxState& state, TextScreen& screen, std::int32_t song) {
  if (song < 1 || song > state.library.songCount()) return CommandOutcome::Continue;
  // The button bar is redrawn only when the mode really changes.
  if (state.playMode != PlayMode::Play) {
    state.playMode = PlayMode::Play;
    DrawButtonBar(screen, PlayerButtonLabels(), static_cast<int>(PlayMode::Play));
  }
  if (song != state.currentSong) {
    ClearSongRow(screen);
    state.currentSong = song;
    return CommandOutcome::Continue;  // the pass sees the new song and moves to it
  }
  // The song number stays the same here, so the pass would see no change. The position is
  // therefore set directly, and NextLine ends the pass so that the song's first line is read next.
  GoToSongStart(state, song);
  return CommandOutcome::NextLine;
}

// PgUp and PgDn: the songs of six grid rows back or on, stopping at the
// first and the last song; Home and End go to them.
void SongsPageBack(JukeboxState& state, TextScreen& screen) {
  ClearSongRow(screen);
  // The row length depends on the song count, so the page is worked out at each key. If six rows
  // hold 17 songs each, a page is 102 songs, and from song 50 the result of -52 is raised to 1.
  const std::int32_t page = kSongGridWindowRows * SongGridRowSongs(state.library.songCount());
  state.currentSong = std::max<std::int32_t>(1, state.currentSong - page);
}

void SongsPageOn(JukeboxState& state, TextScreen& screen) {
  ClearSongRow(screen);
  const std::int32_t page = kSongGridWindowRows * SongGridRowSongs(state.library.songCount());
  state.currentSong = std::min<std::int32_t>(state.library.songCount(), state.currentSong + page);
}

void GoToSong(JukeboxState& state, TextScreen& screen, std::int32_t song) {
  ClearSongRow(screen);
  state.currentSong = song;
}

void FlipRepeatMode(JukeboxState& state, TextScreen& screen) {
  state.repeatMode = state.repeatMode == RepeatMode::All ? RepeatMode::One : RepeatMode::All;
  DrawRepeatLabel(screen, static_cast<int>(state.repeatMode));
}

// Unlike a pause, which only sets the mode, this gives up the place in the music: a later P begins
// at song 1.
void Stop(JukeboxState& state) {
  state.currentSong = 1;
  GoToSongStart(state, 1);
  state.playMode = PlayMode::Stop;
}

void NextMeterStyle(JukeboxState& state, TextScreen& screen) {
  ++state.meterStyle;
  // Styles run from 0 to 3 and 0 is the inactive one, so after 3 the count reaches 4 and starts
  // over.
  if (state.meterStyle >= 4) {
    state.meterStyle = 0;
    // Back to inactive: the meter area turns grey, not the black of start-up.
    DrawMeterPanel(screen, 0, 7);
  } else {
    DrawMeterPanel(screen, state.meterStyle, 0);
  }
  screen.printLine();
}

void SeekBack(JukeboxState& state) {
  const std::int32_t start = state.library.songStartLine(state.currentSong);
  if (start <= 0) return;  // a song without lines has nothing to go back to
  const std::int32_t line = std::max(start, state.library.lineCounter() - 2);
  state.library.GotoLine(line);
}

// Relies on the screen having been copied to page 2 and the cursor position stored in the state
// beforehand.
void Quit(JukeboxState& state, TextScreen& screen) {
  screen.restoreFromPage(2);
  screen.locate(state.savedCursorRow, state.savedCursorCol);
  ChangeToStartDirectory(state);
}

}  // namespace

std::string UpperCaseKey(std::string_view key) {
  // After its byte 0 an extended key holds a scan code, which can have the value of a lower-case
  // letter; changing it would make another key of it.
  if (keys::isExtended(key)) return std::string(key);
  return asciiUpperCase(key);
}

void ClearSongRow(TextScreen& screen) {
  screen.setColor(7);
  screen.locate(6, 5);
  screen.printLine(std::string(55, ' '));
}

CommandOutcome DispatchCommand(std::string_view key, JukeboxState& state, JukeboxIo& io) {
  TextScreen& screen = io.screen;
  // This test must precede the one for the help box, or the next pass without a key would close
  // the box.
  if (key.empty()) return CommandOutcome::Continue;
  // The key is used up here, before clicks are decoded, so even Esc or a click on a song does
  // nothing but close the box.
  if (io.keyHelpShown) {
    io.keyHelpShown = false;
    return CommandOutcome::Continue;
  }
  if (const auto song = SongOfClickKey(key)) {
    return PlaySongClicked(state, screen, *song);
  }
  if (key == keys::kRight) {
    NextSong(state, screen);
  } else if (key == keys::kLeft) {
    PreviousSong(state, screen);
  } else if (key == keys::kUp) {
    SongsBack(state, screen);
  } else if (key == keys::kDown) {
    SongsOn(state, screen);
  } else if (key == keys::kPgUp) {
    SongsPageBack(state, screen);
  } else if (key == keys::kPgDn) {
    SongsPageOn(state, screen);
  } else if (key == keys::kHome) {
    GoToSong(state, screen, 1);
  } else if (key == keys::kEnd) {
    GoToSong(state, screen, state.library.songCount());
  } else if (key == "R") {
    FlipRepeatMode(state, screen);
  } else if (key == "H") {
    ToggleShuffle(state, screen);
  } else if (key == "P") {
    state.playMode = PlayMode::Play;
  } else if (key == "S") {
    Stop(state);
  } else if (key == "A") {
    state.playMode = PlayMode::Pause;
  } else if (key == "V") {
    NextMeterStyle(state, screen);
  } else if (key == "<" || key == ",") {
    // SeekBack only moves the reading position; it takes effect because NextLine makes the pass
    // read again.
    SeekBack(state);
    return CommandOutcome::NextLine;
  } else if (key == "L") {
    ChangeToStartDirectory(state);
    return CommandOutcome::Restart;
  } else if (key == "N") {
    NameThisSong(state, io);
  } else if (key == "F") {
    ToggleFavourite(state, io, FavouritesFile());
  } else if (const auto named = SongOfNameKey(key)) {
    NameThisSong(state, io, *named);
  } else if (key == ">" || key == ".") {
    return CommandOutcome::NextLine;
  } else if (key == "+" || key == "=") {
    io.volume.raise();
    io.showVolume();
  } else if (key == "-") {
    io.volume.lower();
    io.showVolume();
  } else if (key == keys::kEsc || key == "Q") {
    Quit(state, screen);
    return CommandOutcome::Quit;
  } else if (IsKeyHelpKey(key)) {
    io.keyHelpShown = true;
  }
  return CommandOutcome::Continue;
}

// Song 12 becomes four bytes: 0, 0xFE, '1' and '2'.
std::string NameSongKey(std::int32_t song) { return std::string(kNameSongPrefix) + std::to_string(song); }

std::optional<std::int32_t> SongOfNameKey(std::string_view key) {
  if (!key.starts_with(kNameSongPrefix)) return std::nullopt;
  const std::string_view digits = key.substr(kNameSongPrefix.size());
  std::int32_t song = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), song);
  // The whole rest must be one number: no digits, a trailing character or a value too large for 32
  // bits gives nullopt. The range is not checked here, so "-3" yields -3, which NameThisSong turns
  // away.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return song;
}

bool OpensNamingPrompt(std::string_view key) { return UpperCaseKey(key) == "N" || SongOfNameKey(key).has_value(); }

void NameThisSong(JukeboxState& state, JukeboxIo& io) { NameThisSong(state, io, state.currentSong); }

// Blocks until the user is done. An empty name cancels without touching the file. Otherwise the
// checks and the write each leave a text in `problem` when they fail, and an empty `problem` means
// the title was appended. A song number outside the collection returns before anything is drawn.
void NameThisSong(JukeboxState& state, JukeboxIo& io, std::int32_t song) {
  TextScreen& screen = io.screen;
  if (song < 1 || song > state.library.songCount()) return;
  if (state.worldCollection) {
    // A world is never written: its songs are named in a TUN file made of it.
    ShowTextRow(screen, kPromptTextRow, "Songs of a world are named in a TUN file: make one");
    ShowTextRow(screen, kMessageTextRow, "with melotar extract --titles. Press a key.      ");
    // The message has to be on the screen before the wait for a key blocks.
    io.present();
    io.terminal.waitKey();
    ShowTextRow(screen, kPromptTextRow, kBlankTextRow);
    ShowTextRow(screen, kMessageTextRow, kBlankTextRow);
    return;
  }
  // A song that has ended since N was pressed is named by its number, so
  // the prompt cannot be taken for one about the song playing now.
  const std::string prompt =
      song == state.currentSong ? std::string("Name this song") : "Name song " + plainDecimal(song);
  std::string promptRow = prompt + ", or press Enter to cancel:";
  // Padding covers whatever the row showed before: "Name song 12, or press Enter to cancel:" has
  // 39 characters and gets 11 blanks.
  promptRow.resize(kTextRowWidth, ' ');
  ShowTextRow(screen, kPromptTextRow, promptRow);
  screen.setColor(15, 7);
  screen.locate(kMessageTextRow + kTextRowOffset, kTextColumn);
  // Keys typed after N, even before the prompt showed, are its first letters.
  TypedAheadKeySource keys(io);
  const std::string name = readLine(
      screen, keys, ": ", [&io] { io.present(); }, LineInputOptions{kMaxSongNameLength, /*lineBreakAfter=*/false});
  if (!name.empty()) {
    ShowTextRow(screen, kPromptTextRow, "Writing file..." + std::string(35, ' '));
    ShowTextRow(screen, kMessageTextRow, kBlankTextRow);
    io.present();
    std::string problem;
    const std::string& fileName = state.library.fileName();
    // Both this check and the read-only one come before the write, so a name or file they reject
    // never reaches AppendSongTitle.
    const std::string_view marker = tun::FirstMarkerIn(name);
    if (!marker.empty()) {
      problem = "the name holds the marker " + std::string(trimBlanks(marker));
    } else if (IsReadOnlyFile(fileName)) {
      problem = "the file is read-only";
    } else {
      // These two exceptions become a message and playback goes on; any other one passes to the
      // caller.
      try {
        state.library.AppendSongTitle(song, name);
      } catch (const RunTimeError& error) {
        problem = std::string(error.what()) + " (error " + plainDecimal(error.number()) + ")";
      } catch (const NotTheFilePlaying& error) {
        problem = error.what();
      }
    }
    if (!problem.empty()) {
      // The file stays as it was; say so and go on playing after a key.
      ShowTextRow(screen, kPromptTextRow, kBlankTextRow);
      // "Not named: " takes 11 of the 50 cells, so at most 39 characters of the problem are shown.
      ShowTextRow(screen, kPromptTextRow, ("Not named: " + problem).substr(0, kTextRowWidth));
      ShowTextRow(screen, kMessageTextRow, "Press a key to go on." + std::string(29, ' '));
      io.present();
      keys.waitKey();
    }
  }
  ShowTextRow(screen, kPromptTextRow, kBlankTextRow);
  ShowTextRow(screen, kMessageTextRow, kBlankTextRow);
}

}  // namespace melotar
