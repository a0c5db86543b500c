// jukebox: the full-screen player. Shows the player on the terminal, plays
// through the speaker that MELOTAR_AUDIO chooses, and prints its closing
// messages on the normal screen once the terminal is restored.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/ProgramArguments.h"
#include "common/RunTimeError.h"
#include "common/VisibleText.h"
#include "jukebox/ErrorPolicy.h"
#include "jukebox/Jukebox.h"
#include "jukebox/JukeboxIo.h"
#include "platform/StandardOutput.h"
#include "platform/UserDataFolder.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SpeakerFactory.h"
#include "terminal/NcursesTerminal.h"
#include "terminal/TextScreen.h"
#include "world/WorldFileNames.h"

namespace {

constexpr melotar::ProgramHelp kHelp{"jukebox", "[DIR | FILE.TUN | WORLD | GAME.ZIP | --favourites]",
                                     "Plays ZZT song collections (TUN files) on a full-screen 80x25 player.\n"
                                     "Without an argument the file browser lists the current directory; with\n"
                                     "DIR it lists DIR; FILE.TUN is played at once (L still opens the browser).\n"
                                     "A ZZT or Super ZZT world is played as its songs; a ZIP lists its worlds.\n"
                                     "F adds the song playing to the favourites; --favourites plays them.\n"
                                     "Sound goes where MELOTAR_AUDIO says: auto (default), none or wav:PATH;\n"
                                     "MELOTAR_VOLUME=0..100 sets its level in percent (+ and - change it).\n"
                                     "Keys and the rest: man jukebox.\n"};

// Where the player starts: the browser in the given directory (made current,
// so the Load key and Escape come back to it), or the given collection.
// False, with a message, when the argument names nothing usable.
bool ApplyStartArgument(const std::string& operand, std::string& firstCollection) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(operand, ec);
  if (fs::is_directory(status)) {
    fs::current_path(operand, ec);
  } else if (!ec && fs::is_regular_file(status) && melotar::world::IsArchiveFileName(operand)) {
    // A ZIP opens like a folder of its worlds, ".." leading to the folder
    // that holds it.
    const fs::path archive(operand);
    if (archive.has_parent_path()) fs::current_path(archive.parent_path(), ec);
    firstCollection = archive.filename().string();
    if (!ec) return true;
  } else if (!ec && fs::exists(status)) {
    firstCollection = operand;
    return true;
  } else if (!ec) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (ec) melotar::PrintVisibleLine(stderr, "jukebox: " + operand + ": " + ec.message());
  return !ec;
}

// Milliseconds since midnight: the time of day seeds the random numbers.
std::uint32_t SeedFromTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto sinceMidnight = now - floor<days>(now);
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(sinceMidnight).count());
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) std::cout << melotar::VisibleText(line) << '\n';
  std::cout.flush();
}

void PrintNotices(const std::vector<std::string>& notices) {
  for (const auto& notice : notices) melotar::PrintVisibleLine(stderr, "jukebox: " + notice);
}

// --favourites names the favourites file: true, with `operand` set to it, or
// false with a message when there are none yet.
bool FavouritesOperand(std::string& operand) {
  const std::filesystem::path favourites = melotar::FavouritesFile();
  std::error_code ec;
  if (!std::filesystem::exists(favourites, ec)) {
    melotar::PrintVisibleLine(
        stderr, "jukebox: no favourites yet (" + favourites.string() + "): F adds the song playing to them");
    return false;
  }
  operand = favourites.string();
  return true;
}

// True when --favourites comes with other arguments (before any "--"), which
// would otherwise be refused as an unknown option.
bool FavouritesWithOthers(int argc, char** argv) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (std::string_view(argv[i]) == "--favourites") return argc > 2;
  return false;
}

int RunProgram(int argc, char** argv) {
  using namespace melotar;
  if (FavouritesWithOthers(argc, argv)) {
    melotar::PrintVisibleLine(stderr, "jukebox: --favourites takes no other argument (see jukebox --help)");
    return kExitUsage;
  }
  std::vector<char*> given(argv, argv + argc);
  const bool favourites = argc == 2 && std::string_view(argv[1]) == "--favourites";
  if (favourites) given.pop_back();
  const ProgramArguments arguments = ParseProgramArguments(static_cast<int>(given.size()), given.data(), 1);
  if (const int status = AnswerProgramArguments(arguments, kHelp, std::cout, std::cerr); status >= 0) return status;
  std::string firstCollection;
  std::string operand = arguments.operands.empty() ? "" : arguments.operands.front();
  if (favourites && !FavouritesOperand(operand)) return 1;
  if (!operand.empty() && !ApplyStartArgument(operand, firstCollection)) return 1;
  JukeboxEnd end;
  SpeakerChoice speaker;
  try {
    speaker = makeSpeakerFromEnvironment();
  } catch (const AudioSettingError& error) {
    melotar::PrintVisibleLine(stderr, std::string("jukebox: ") + error.what());
    return 2;
  } catch (const std::exception& error) {
    PrintLines(ErrorReport(error));
    return 1;
  }
  try {
    QueuedToneOutput tones(*speaker.speaker);
    NcursesTerminal terminal;
    TextScreen screen;
    JukeboxIo io{screen, terminal, tones};
    io.volume = SoundLevel(speaker.speaker.get(), speaker.volumePercent);
    io.soundTrouble = [&speaker] { return speaker.soundTrouble(); };
    end = RunJukebox(io, SeedFromTimeOfDay, firstCollection);
    terminal.restore();
  } catch (const TerminalUnavailable& error) {
    melotar::PrintVisibleLine(stderr, std::string("jukebox: ") + error.what());
    return 1;
  } catch (const std::exception& error) {
    PrintLines(ErrorReport(error));
    PrintNotices(speaker.closingNotices());
    return 1;
  }
  PrintLines(end.messages);
  PrintNotices(speaker.closingNotices());
  return end.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  melotar::CheckedStandardOutput standardOutput;
  const int status = RunProgram(argc, argv);
  return standardOutput.Finish("jukebox", status, std::cerr);
}
