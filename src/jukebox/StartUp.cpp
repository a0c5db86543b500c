#include "jukebox/StartUp.h"

#include <filesystem>

#include "common/Cp437.h"
#include "common/NumberText.h"
#include "common/RunTimeError.h"
#include "jukebox/FileBrowser.h"
#include "jukebox/MainLoop.h"
#include "jukebox/Meters.h"
#include "jukebox/SongTimes.h"
#include "jukebox/Widgets.h"
#include "music/Drums.h"
#include "music/SongNavigation.h"
#include "platform/LocalTime.h"
#include "platform/TextFile.h"
#include "platform/WorldFile.h"
#include "world/WorldCollection.h"
#include "world/WorldFileNames.h"

namespace melotar {
namespace {

constexpr int kBackgroundCells = 1920;  // rows 1 to 24
constexpr std::uint8_t kFirstShade = 176;
constexpr int kShadeCount = 3;

}  // namespace

void PaintBackground(JukeboxState& state, TextScreen& screen) {
  screen.setColor(0, 1);
  screen.locate(1, 1);
  std::string shades(kBackgroundCells, ' ');
  for (auto& c : shades) {
    c = static_cast<char>(kFirstShade + static_cast<int>(state.NextRandom() * kShadeCount));
  }
  screen.print(shades);
  for (int col = 1; col <= 71; col += 10) {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      screen.locate(row, col);
      screen.print("\xDB");
    }
  }
  for (int row = 1; row <= 21; row += 5) {
    screen.locate(row, 1);
    screen.print(std::string(TextScreen::kCols, '\xDC'));
  }
}

// Cells of "Title: " and the collection title: columns 7 to 46.
constexpr std::size_t kCollectionTitleWidth = 40;

StartUpOutcome LoadCollectionForPlayback(JukeboxState& state, JukeboxIo& io, const std::string& fileName,
                                         const std::optional<world::ArchivePath>& member) {
  TextScreen& screen = io.screen;
  SongLibrary& library = state.library;
  state.collectionFileName = fileName;
  if (member || world::IsPlayableWorldPath(fileName)) {
    const auto [dateText, timeText] = LocalDateAndTime();
    // Presenting the screen while an archive is read answers a signal then.
    const auto heartbeat = [&io] { io.present(); };
    std::string text =
        member ? world::PlayerCollectionText(*member, dateText, timeText, heartbeat)
               : world::PlayerCollectionText(fileName, dateText, timeText, OpenWorldIfRegular, nullptr, heartbeat);
    state.worldCollection = true;
    library.OpenLibrary(std::make_unique<MemoryCollection>(std::move(text), fileName));
  } else {
    library.OpenLibrary(OpenCollectionFile(fileName));
  }
  library.ReadHeaders();
  // Cut before the repeat label, which shares the row from column 48.
  ShowTextRow(screen, 2, FitName("Title: ", library.collectionTitle(), "", kCollectionTitleWidth));
  ShowTextRow(screen, 4, "Reading headers...");
  screen.setCursorShape(CursorShape::Block);
  screen.setCursorVisible(true);
  io.present();
  library.IndexAndMeasureSongs();
  screen.setCursorVisible(false);
  if (library.songCount() <= 0) return StartUpOutcome::NoSongs;
  TimeSongs(state);

  ShowTextRow(screen, 3, "Song" + numberText(state.currentSong) + " of" + numberText(library.songCount()));
  DrawRepeatLabel(screen, static_cast<int>(RepeatMode::All));
  DrawRule(screen, 4);
  state.currentSong = 1;
  state.noteLengthValue = kLineStartLengthValue;
  state.octaveCounter = kLineStartOctave;
  state.playMode = PlayMode::Play;
  state.repeatMode = RepeatMode::All;
  DrawButtonBar(screen, PlayerButtonLabels(), static_cast<int>(state.playMode));
  GoToSongStart(state, state.currentSong);
  state.currentMusicLine = ReadMusicLine(state, state.currentMusicLinePlace);
  return StartUpOutcome::Ready;
}

namespace {

void DrawMainBox(TextScreen& screen) {
  DrawBox(screen, 3, 5, 22, 60, 7, "Melotar Player v" + std::string(kPlayerVersion));
}

// Loads a file the browser chose; when it cannot be played, says why in
// `notice` (the browser shows it) and returns false.
bool LoadChosenFile(JukeboxState& state, JukeboxIo& io, const std::string& chosen, BrowserPlace& place) {
  std::string& notice = place.notice;
  const std::string name = fileNameForScreen(std::filesystem::path(chosen).filename().string());
  try {
    if (LoadCollectionForPlayback(state, io, chosen, place.member) == StartUpOutcome::Ready) return true;
    notice = FitName("", name, " holds no songs");
  } catch (const RunTimeError& error) {
    notice = FitName("Can't play ", name, ": " + std::string(error.what()));
  } catch (const TooManyLines& error) {
    notice = FitName("Can't play ", name, ": " + std::string(error.what()));
  } catch (const world::WorldNotPlayable& error) {
    notice = FitName("Can't play ", name, ": " + std::string(error.what()));
  }
  // The next try starts from a clean main box and no collection.
  state.worldCollection = false;
  state.currentSong = 0;
  DrawMainBox(io.screen);
  return false;
}

}  // namespace

StartUpOutcome StartUp(JukeboxState& state, JukeboxIo& io, std::uint32_t randomSeed, const std::string& givenFile) {
  BrowserPlace place;
  return StartUp(state, io, randomSeed, givenFile, place);
}

StartUpOutcome StartUp(JukeboxState& state, JukeboxIo& io, std::uint32_t randomSeed, const std::string& givenFile,
                       BrowserPlace& place) {
  TextScreen& screen = io.screen;
  state.random.seed(randomSeed);
  state.meterStyle = 0;
  LoadMeterTables(state.meterTables);
  LoadDrumTable(state.drumTable);
  io.terminal.readKey();

  screen.copyToPage(2);
  state.savedCursorRow = screen.cursorRow();
  state.savedCursorCol = screen.cursorCol();
  PaintBackground(state, screen);
  DrawMainBox(screen);
  DrawMeterPanel(screen, 0, 0);

  std::error_code ec;
  state.startDirectory = std::filesystem::current_path(ec).string();

  // A ZIP given at the start opens in the browser like a folder of its worlds.
  if (!givenFile.empty() && world::IsArchiveFileName(givenFile))
    place = BrowserPlace{givenFile, {}, {}, {}, {}, {}, {}};
  if (!givenFile.empty() && place.archive != givenFile) return LoadCollectionForPlayback(state, io, givenFile);
  std::string chosen;
  for (;;) {
    chosen = ChooseFile(screen, io.terminal, place);
    if (chosen.empty() || LoadChosenFile(state, io, chosen, place)) break;
  }
  // The Load key opens the browser again in the ZIP the file came from, when
  // it lies in the start directory, where that key leads; else at the start
  // directory's first entry, as always.
  std::error_code sameEc;
  if (place.archive.empty() || !std::filesystem::equivalent(".", state.startDirectory, sameEc)) place = {};
  if (chosen.empty()) {
    screen.setColor(7, 0);
    screen.clear();
    screen.printLine("You must select a file. (error 1)");
    screen.printLine();
    screen.printLine("Thank you for using JUKEBOX v" + std::string(kPlayerVersion) + ".");
    screen.printLine();
    return StartUpOutcome::NoFileChosen;
  }
  return StartUpOutcome::Ready;
}

}  // namespace melotar
