// notedesk: the forms-based player. Builds the four forms on the terminal,
// plays through the speaker that MELOTAR_AUDIO chooses, and runs the forms
// engine's event loop until File > Exit.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "common/ProgramArguments.h"
#include "common/RunTimeError.h"
#include "common/VisibleText.h"
#include "forms/Forms.h"
#include "notedesk/NotedeskState.h"
#include "notedesk/frmMain.h"
#include "platform/StandardOutput.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SpeakerFactory.h"
#include "terminal/NcursesTerminal.h"
#include "terminal/TextScreen.h"

namespace {

constexpr melotar::ProgramHelp kHelp{"notedesk", "[FILE.TUN | WORLD | GAME.ZIP]",
                                     "A forms-based player for ZZT song collections (TUN files): File > Open\n"
                                     "picks a collection, its titled songs are listed and Play plays one.\n"
                                     "FILE.TUN is loaded at start as if chosen in the Open form; a ZZT or\n"
                                     "Super ZZT world lists its songs by board and object, a ZIP those of\n"
                                     "every world in it.\n"
                                     "Sound goes where MELOTAR_AUDIO says: auto (default), none or wav:PATH;\n"
                                     "MELOTAR_VOLUME=0..100 sets its level in percent (+ and - change it).\n"
                                     "Esc stops a song that plays. Keys and the rest: man notedesk.\n"};

// The path the Open form would hand over for `operand`: absolute, as its
// directory list shows directories.
std::string OpenFormPath(const std::string& operand) {
  // With an error code passed in, a failure here throws nothing and the operand is used as typed.
  // Normalizing works on the text alone: "songs/../a.tun" started from /home/u gives
  // /home/u/a.tun.
  std::error_code ec;
  const auto path = std::filesystem::absolute(operand, ec);
  return ec ? operand : path.lexically_normal().string();
}

void PrintNotices(const std::vector<std::string>& notices) {
  for (const auto& notice : notices) melotar::PrintVisibleLine(stderr, "notedesk: " + notice);
}

int RunProgram(int argc, char** argv) {
  using namespace melotar;
  const ProgramArguments arguments = ParseProgramArguments(argc, argv, 1);
  // A negative status means that the arguments ask for a normal run; zero or more is already the
  // exit status.
  if (const int status = AnswerProgramArguments(arguments, kHelp, std::cout, std::cerr); status >= 0) return status;
  // Declared outside both try blocks, because the desk refers to it and the closing notices are
  // read from it after the desk is gone.
  SpeakerChoice speaker;
  // The speaker is made before the terminal, so a failure here is printed while no form is up. A
  // bad audio setting ends with status 2, any other failure with 1.
  try {
    speaker = makeSpeakerFromEnvironment();
  } catch (const AudioSettingError& error) {
    melotar::PrintVisibleLine(stderr, std::string("notedesk: ") + error.what());
    return 2;
  } catch (const std::exception& error) {
    melotar::PrintVisibleLine(stderr, std::string("notedesk: ") + error.what());
    return 1;
  }
  try {
    // The order of these locals matters: each is built from earlier ones and destroyed before
    // them. Leaving the block, normally or by an exception, destroys the terminal object before a
    // handler or the final notices write to stderr.
    QueuedToneOutput tones(*speaker.speaker);
    NcursesTerminal terminal;
    TextScreen screen;
    forms::Application app(terminal, screen);
    notedesk::NotedeskState desk(app, tones);
    desk.volume = SoundLevel(speaker.speaker.get(), speaker.volumePercent);
    // Asks the speaker anew at each call, so trouble that starts during play is seen as well.
    desk.soundTrouble = [&speaker] { return speaker.soundTrouble(); };
    desk.handOff = notedesk::HandOffPlace(std::filesystem::path(notedesk::kHandOffFileName),
                                          notedesk::HandOffFallbackFolders(std::getenv("XDG_RUNTIME_DIR")));
    forms::Form& frmMain = notedesk::BuildNotedesk(desk);
    if (!arguments.operands.empty()) {
      // Shown ahead of the load, which fills this form's list and may put up an error message.
      frmMain.show();
      notedesk::LoadCollectionIntoList(desk, OpenFormPath(arguments.operands.front()));
    }
    // Ctrl+C in the message of a failed first load ends the program.
    if (!app.quitting()) app.run(frmMain);
  } catch (const TerminalUnavailable& error) {
    melotar::PrintVisibleLine(stderr, std::string("notedesk: ") + error.what());
    return 1;
  } catch (const std::exception& error) {
    // The error comes first, then the notices, which would otherwise be lost on this early return.
    melotar::PrintVisibleLine(stderr, std::string("notedesk: ") + error.what());
    PrintNotices(speaker.closingNotices());
    return 1;
  }
  PrintNotices(speaker.closingNotices());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  melotar::CheckedStandardOutput standardOutput;
  // The status goes through Finish, whose result is what the process returns, so RunProgram
  // returns its status and does not exit by itself.
  const int status = RunProgram(argc, argv);
  return standardOutput.Finish("notedesk", status, std::cerr);
}
