/*
 * Parses the command line with CLI11 and runs one command: describe collections and worlds, render
 * songs, play or render a single music line, or extract music from worlds. RunMelotar binds each
 * option to a field of a per-command argument struct, and after parsing hands that struct to the
 * matching Run function, which builds a request for the library code and prints the outcome.
 * Results go to out, while errors, warnings and progress go to err. Failures travel as exceptions
 * up to RunMelotar, which turns them into one line and an exit status; RunInfo and RunExtract
 * instead collect failures per file, so one bad input does not stop the others.
 */
#include "cli/Cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "cli/ArchiveExtract.h"
#include "cli/BatchExtract.h"
#include "cli/CollectionInfo.h"
#include "cli/ErrorText.h"
#include "cli/InputFile.h"
#include "cli/ProgressBar.h"
#include "cli/Render.h"
#include "cli/SongPlayback.h"
#include "cli/TemporaryFiles.h"
#include "cli/WorldInfo.h"
#include "common/Cp437.h"
#include "common/QueuedToneOutput.h"
#include "common/RunTimeError.h"
#include "common/Version.h"
#include "platform/SpeakerFactory.h"
#include "player/Drums.h"
#include "ripper/Dialogue.h"
#include "world/WorldFileNames.h"

namespace melotar::cli {
namespace {

std::string VersionText() { return "melotar " + std::string(kMelotarVersion); }

// A device plays the blocks it was handed after the tick has stopped.
constexpr std::chrono::milliseconds kDeviceDrain{100};

// A failure the user can act on, already worded as its one line.
struct CommandFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Holds the two ways of picking notation rules as the parser leaves them. The translator field has
// a value even when its option was not given, so it cannot show by itself whether the user chose
// it.
struct TranslatorChoice {
  std::string translator = "jukebox";
  std::string engine;

  // The engine is looked at first because translator still says "jukebox" when only --engine zzt
  // was given. A name that TranslatorNamed does not know falls back to Jukebox, though the option
  // check already limits the names.
  Translator resolve() const {
    if (engine == "zzt") return Translator::Zzt;
    return TranslatorNamed(translator).value_or(Translator::Jukebox);
  }
};

// The choice is bound by reference, so it has to live until parsing is over. The two options
// exclude each other, which makes giving both a parse error instead of a silent preference.
void AddTranslatorOptions(CLI::App& command, TranslatorChoice& choice) {
  auto* translator = command.add_option("--translator", choice.translator,
                                        "Whose notation rules to play by: jukebox (default) or studio (notedesk)");
  translator->check(CLI::IsMember({"jukebox", "studio"}));
  command.add_option("--engine", choice.engine, "zzt: play the lines as the game itself did")
      ->check(CLI::IsMember({"zzt"}))
      ->excludes(translator);
}

bool StderrIsTerminal() { return IsTerminal(STDERR_FILENO); }

// -q: only errors; -v: a line per world or song as well.
struct Verbosity {
  bool quiet = false;
  bool verbose = false;
};

// Quiet and verbose exclude each other, so the Run functions can test one without considering the
// other.
void AddVerbosityOptions(CLI::App& command, Verbosity& verbosity) {
  auto* quiet = command.add_flag("-q,--quiet", verbosity.quiet, "Print nothing but errors");
  command.add_flag("-v,--verbose", verbosity.verbose, "Also print a line per world or song")->excludes(quiet);
}

// A message naming a copy of standard input names "-" instead.
std::string ShownAsGiven(std::string message, const InputPath& input, const std::string& given) {
  // When the path is the one the user typed there is nothing to translate, which is the case for
  // ordinary files.
  if (input.path() == given) return message;
  for (std::size_t at = message.find(input.path()); at != std::string::npos; at = message.find(input.path(), at)) {
    message.replace(at, input.path().size(), given);
    // Skipping past the inserted text keeps the search from looking inside it again. With a copy
    // at /tmp/x given as "-", "/tmp/x: bad" becomes "-: bad" and the search goes on from position
    // 1.
    at += given.size();
  }
  return message;
}

// --- info ------------------------------------------------------------------

struct InfoArgs {
  std::vector<std::string> files;
  bool json = false;
  std::string engine;
  Verbosity verbosity;
};

// Describes one file; a failure becomes its error line instead.
CollectionInfo DescribeOrExplain(const std::string& file, Translator translator) {
  CollectionInfo info;
  try {
    // Two try blocks are needed because the inner handlers use input to reword messages. If
    // constructing input itself fails, no such object exists and the outer handler reports the
    // error unchanged.
    const InputPath input(file);
    try {
      info = DescribeCollection(input.path(), translator);
      info.path = file;
    } catch (const RunTimeError& e) {
      info.error = ShownAsGiven(ErrorLine(e), input, file);
    } catch (const std::exception& e) {
      info.error = ShownAsGiven(e.what(), input, file);
    }
  } catch (const RunTimeError& e) {
    info.error = ErrorLine(e);
  }
  // Set after both outcomes, so that a failed entry also carries the name the user gave and not
  // that of a copy.
  info.path = file;
  return info;
}

// Works in two passes: first every file is described and its problems gathered, then the problems
// are printed to err and the entries to out. Any problem makes the exit status kExitFailure, even
// when other files were described well. The warning about too many songs is not a problem and
// leaves the status alone.
int RunInfo(const InfoArgs& args, std::ostream& out, std::ostream& err) {
  const Translator translator = args.engine == "zzt" ? Translator::Zzt : Translator::Jukebox;
  // Collections and worlds, in the order given; an archive gives its worlds.
  // A collection that cannot be read stays in the list with its error.
  std::vector<std::variant<CollectionInfo, WorldInfo>> infos;
  std::vector<std::string> problems;
  for (const std::string& file : args.files) {
    // The name alone decides how a file is read: archive first, then world, and everything else,
    // including "-", counts as a collection.
    if (world::IsArchiveFileName(file)) {
      try {
        // Checked up front so that an unusable archive is reported once and skipped before any of
        // its worlds is looked for.
        RequireReadableInput(file);
      } catch (const RunTimeError& e) {
        problems.push_back(ErrorLine(e));
        continue;
      } catch (const Refusal& e) {
        problems.push_back(e.what());
        continue;
      }
      std::vector<WorldInfo> worlds;
      DescribeArchiveWorlds(file, worlds, problems);
      // Each world of the archive becomes an entry of its own, at the place the archive had in the
      // argument list. The worlds are moved, so the local vector is not to be read afterwards.
      for (WorldInfo& world : worlds) infos.emplace_back(std::move(world));
    } else if (world::IsWorldFileName(file)) {
      try {
        RequireReadableInput(file);
        infos.emplace_back(DescribeWorldFile(file));
      } catch (const RunTimeError& e) {
        problems.push_back(ErrorLine(e));
      } catch (const std::exception& e) {
        problems.push_back(file + ": " + e.what());
      }
    } else {
      CollectionInfo info = DescribeOrExplain(file, translator);
      if (info.error) {
        problems.push_back(*info.error);
      } else if (info.songMarkers > SongLibrary::kMaxSongs && !args.verbosity.quiet) {
        err << "melotar: warning: " << file << " holds " << info.songMarkers << " songs; jukebox plays only "
            << SongLibrary::kMaxSongs << " (numbers 1 to " << SongLibrary::kMaxSongs << ")\n";
      }
      infos.emplace_back(std::move(info));
    }
  }
  for (const std::string& problem : problems) err << "melotar: " << problem << "\n";
  if (args.json) out << "[";
  bool first = true;
  for (const auto& entry : infos) {
    const auto* collection = std::get_if<CollectionInfo>(&entry);
    // Text shows a failed collection only by its error line on stderr.
    if (!args.json && collection != nullptr && collection->error) continue;
    // The separator is written before an entry, so none trails after the last one. Two entries
    // give "[", newline, A, comma, newline, B, newline, "]".
    if (args.json) out << (first ? "\n " : ",\n ");
    // Text entries are set apart by a blank line. Since skipped collections never clear first, a
    // failed file at the front leaves no stray blank line.
    if (!args.json && !first) out << "\n";
    first = false;
    if (collection != nullptr) {
      args.json ? WriteCollectionJson(out, *collection) : WriteInfoText(out, *collection);
    } else {
      const WorldInfo& world = std::get<WorldInfo>(entry);
      args.json ? WriteWorldInfoJson(out, world) : WriteWorldInfoText(out, world);
    }
  }
  // With no entries the opening bracket is closed on the same line, giving "[]", which is still a
  // valid JSON array.
  if (args.json) out << (first ? "]\n" : "\n]\n");
  return problems.empty() ? 0 : kExitFailure;
}

// --- render ----------------------------------------------------------------

struct RenderArgs {
  std::string file;
  std::vector<std::int32_t> songs;
  std::string output;
  std::string type;
  TranslatorChoice choice;
  int sampleRate = kDefaultSampleRate;
  // Zero means that the option was not given; the range check on --jobs starts at 1, so a user
  // cannot type it.
  unsigned jobs = 0;
  bool force = false;
  Verbosity verbosity;
};

// The summary goes to stderr when stdout carries the sound.
std::ostream& SummaryStream(const std::string& output, std::ostream& out, std::ostream& err) {
  return output == "-" ? err : out;
}

// Copies the options into a RenderRequest, renders, then prints a summary. Failures during
// rendering are rethrown as CommandFailure, because only here are both the path actually read and
// the name the user gave at hand to reword the message.
int RunRender(const RenderArgs& args, std::ostream& out, std::ostream& err) {
  RenderRequest request;
  request.songs = args.songs;
  request.translator = args.choice.resolve();
  request.output = args.output;
  request.type = args.type;
  request.sampleRate = args.sampleRate;
  request.threads = args.jobs;
  request.force = args.force;
  OutputTypeFor(request.output, request.type);  // refuse a bad name before any work

  // Must stay alive until rendering and error wording are done, as the request and ShownAsGiven
  // both use its path.
  const InputPath input(args.file);
  request.collectionPath = input.path();
  // Created at the first progress call, since the total is known only then. It stays null in quiet
  // mode or when no progress is reported, hence the test before finish.
  std::unique_ptr<ProgressBar> bar;
  RenderReport report;
  try {
    report = RenderSongs(request, [&](std::int64_t done, std::int64_t total) {
      if (args.verbosity.quiet) return;
      if (!bar) bar = std::make_unique<ProgressBar>(err, StderrIsTerminal(), "render", total);
      bar->update(done);
    });
  } catch (const RunTimeError& e) {
    throw CommandFailure(ShownAsGiven(ErrorLine(e), input, args.file));
  } catch (const std::invalid_argument& e) {
    throw CommandFailure(ShownAsGiven(e.what(), input, args.file));
  } catch (const Refusal& e) {
    throw CommandFailure(ShownAsGiven(e.what(), input, args.file));
  }
  // The bar is ended before the summary is written, because both may land on the same terminal.
  if (bar) bar->finish();
  if (args.verbosity.quiet) return 0;
  std::ostream& summary = SummaryStream(args.output, out, err);
  if (args.verbosity.verbose) {
    for (const std::int32_t song : report.songs) summary << "song " << song << "\n";
  }
  summary << "Wrote " << (args.output == "-" ? "standard output" : args.output) << ": " << report.songs.size()
          << (report.songs.size() == 1 ? " song, " : " songs, ") << FormatPlayingTime(report.seconds) << " of sound ("
          << TranslatorName(request.translator) << ")\n";
  return 0;
}

// --- line ------------------------------------------------------------------

struct LineArgs {
  std::string musicLine;
  std::string output;
  std::string type;
  TranslatorChoice choice;
  int sampleRate = kDefaultSampleRate;
  bool force = false;
  Verbosity verbosity;
};

// Queues the whole line, then blocks until it has been heard. The tone output refers to the
// speaker, so the speaker must outlive this call. Only the jukebox rules take a PlayerState; the
// other two work from the line alone.
void PlayLineThrough(Speaker& speaker, std::string_view musicLine, Translator translator) {
  QueuedToneOutput tone(speaker);
  PlayerState state;
  LoadDrumTable(state.drumTable);
  switch (translator) {
    case Translator::Jukebox: PlayLineAsJukebox(state, tone, musicLine); break;
    case Translator::Studio: PlayLineAsStudio(tone, musicLine); break;
    case Translator::Zzt: PlayLineAsZzt(tone, musicLine); break;
  }
  // A silent tick after the line starts only when everything before it has
  // sounded to its end.
  tone.playMusic("mb");
  tone.playTone(0, 1.0f);
  // Each call waits at most a second, so the loop repeats for as long as the line lasts. The queue
  // has to empty first; the second loop then waits for what is still sounding.
  while (!tone.waitForNoPendingNotes(std::chrono::seconds(1))) {
  }
  while (!tone.waitUntilIdle(std::chrono::seconds(1))) {
  }
  // What the device holds still has to reach the loudspeaker.
  std::this_thread::sleep_for(kDeviceDrain);
}

void PlayLineOnSpeaker(std::string_view musicLine, Translator translator, std::ostream& err) {
  SpeakerChoice choice = makeSpeakerFromEnvironment();
  // Flushed before playing starts, so the user learns of the fallback at once and not after the
  // line has ended.
  if (!choice.fallbackNotice.empty()) err << "melotar: " << choice.fallbackNotice << "\n" << std::flush;
  PlayLineThrough(*choice.speaker, musicLine, translator);
  // Asked for only after playback, when the tone output has already been destroyed and the speaker
  // has taken everything it will get.
  const std::string notice = choice.speaker->closingNotice();
  if (!notice.empty()) err << "melotar: " << notice << "\n";
}

int RunLine(const LineArgs& args, std::ostream& out, std::ostream& err) {
  // The argument is converted from UTF-8 to code page 437 first, so that playing and rendering
  // both work on the same bytes.
  const std::string musicLine = utf8ToCp437(args.musicLine);
  const Translator translator = args.choice.resolve();
  // An empty output name means that -o was not given, so the line is played aloud and the type,
  // rate and force options have no effect.
  if (args.output.empty()) {
    PlayLineOnSpeaker(musicLine, translator, err);
    return 0;
  }
  RenderRequest request;
  request.translator = translator;
  request.output = args.output;
  request.type = args.type;
  request.sampleRate = args.sampleRate;
  request.force = args.force;
  const RenderReport report = RenderLine(musicLine, request);
  if (args.verbosity.quiet) return 0;
  SummaryStream(args.output, out, err) << "Wrote " << (args.output == "-" ? "standard output" : args.output) << ": "
                                       << FormatPlayingTime(report.seconds) << " of sound ("
                                       << TranslatorName(translator) << ")\n";
  return 0;
}

// --- extract ---------------------------------------------------------------

struct ExtractArgs {
  std::vector<std::string> worlds;
  std::string directory = ".";
  std::int32_t minimumLineLength = kDefaultMinimumLineLength;
  bool force = false;
  bool titles = false;
  unsigned jobs = 0;
  Verbosity verbosity;
};

// Extracts plain worlds first and archives after them, gathering both in one summary. A world that
// fails is reported and counted while the rest go on; the status is zero only when there were no
// failures.
int RunExtract(const ExtractArgs& args, std::ostream& out, std::ostream& err) {
  // Checked before any world is read, so a mistyped directory gives one error instead of one for
  // each world.
  if (!std::filesystem::is_directory(args.directory)) {
    throw CommandFailure(args.directory + ": no such directory");
  }
  BatchOptions options;
  std::vector<std::filesystem::path> archives;
  // The conditional picks the list to append to, so worlds and archives each keep their order from
  // the command line.
  for (const std::string& world : args.worlds) {
    (world::IsArchiveFileName(world) ? archives : options.worlds).emplace_back(world);
  }
  options.outputDirectory = args.directory;
  options.minimumLineLength = args.minimumLineLength;
  options.overwrite = args.force;
  options.titles = args.titles;
  options.threads = args.jobs;
  // The clock is read once, and the same options serve worlds and archives, so both calls get the
  // same date and time.
  std::tie(options.dateText, options.timeText) = LocalDateAndTime();

  // The total counts plain worlds only; archives are handled after the bar has finished and do not
  // move it.
  ProgressBar bar(err, StderrIsTerminal() && !args.verbosity.quiet, "extract",
                  static_cast<std::int64_t>(options.worlds.size()));
  BatchSummary summary = ExtractWorlds(options, [&](std::int64_t done) { bar.update(done); });
  bar.update(static_cast<std::int64_t>(options.worlds.size()));
  bar.finish();
  ExtractArchives(archives, options, summary);

  for (const WorldOutcome& outcome : summary.worlds) {
    if (!outcome.succeeded) {
      err << "melotar: " << outcome.error << "\n";
    } else if (args.verbosity.verbose) {
      out << outcome.world.string() << " -> " << outcome.output.string() << ": " << outcome.result.songsFound
          << " songs, " << outcome.result.musicLines << " lines\n";
    }
    if (!outcome.note.empty()) err << "melotar: " << outcome.world.string() << ": " << outcome.note << "\n";
  }
  // Quiet drops the summary line, but the exit status still tells of failures.
  if (args.verbosity.quiet) return summary.failures == 0 ? 0 : kExitFailure;
  // Failures are included in the list of worlds, so 5 worlds with 2 failures give "Extracted 3 of
  // 5 worlds".
  const std::int64_t succeeded = static_cast<std::int64_t>(summary.worlds.size()) - summary.failures;
  out << "Extracted " << succeeded << " of " << summary.worlds.size()
      << (summary.worlds.size() == 1 ? " world" : " worlds") << ": " << summary.songs << " songs, "
      << summary.musicLines << " lines, " << summary.failures << (summary.failures == 1 ? " failure" : " failures")
      << " (" << summary.threadsUsed << (summary.threadsUsed == 1 ? " thread)" : " threads)") << "\n";
  return summary.failures == 0 ? 0 : kExitFailure;
}

// Gives each command its own version flag, because options are not passed up to the main parser:
// without it "melotar info --version" would be refused.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->set_version_flag("--version", VersionText(), "Show the version and exit");
  return command;
}

}  // namespace

// Entry point of the command line: declares all commands, parses, then runs the one that was
// named. The argument structs are locals that the parser writes into through references, so they
// must stay in scope until the chosen Run function returns.
int RunMelotar(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Companion command line for ZZT music collections (TUN files)", "melotar"};
  app.set_version_flag("--version", VersionText(), "Show the version and exit");
  app.require_subcommand(1);
  // CLI11 copies this setting and the footer into a subcommand when it is created, so both belong
  // before the first AddCommand call.
  app.fallthrough(false);
  app.footer("Names after -- are taken as names, even when they begin with '-'. \"-\" is standard input or output.");

  InfoArgs infoArgs;
  CLI::App* info = AddCommand(app, "info",
                              "Show what collections and worlds hold: titles, songs, lines, playing times; "
                              "for a world its boards and the objects that play music");
  info->add_option("files", infoArgs.files,
                   "TUN files (- reads standard input), worlds (.ZZT, .SZT, .SAV) or ZIP archives of worlds")
      ->required();
  info->add_flag("--json", infoArgs.json, "Write JSON for machines");
  info->add_option("--engine", infoArgs.engine, "zzt: playing times as the game itself plays the lines")
      ->check(CLI::IsMember({"zzt"}));
  AddVerbosityOptions(*info, infoArgs.verbosity);

  RenderArgs renderArgs;
  CLI::App* render = AddCommand(app, "render", "Render songs of a collection into a WAV, FLAC or MIDI file");
  render->add_option("file", renderArgs.file, "TUN file (- reads standard input)")->required();
  // Each -s takes exactly one number. Otherwise the list option would go on consuming words, and
  // in "-s 3 tune.tun" it would try the file name as a song number.
  render->add_option("-s,--song", renderArgs.songs, "Song number to render (repeatable; default every song)")
      ->check(CLI::Range(1, SongLibrary::kMaxSongs))
      ->allow_extra_args(false);
  render
      ->add_option("-o,--output", renderArgs.output,
                   "Output file, .wav, .flac or .mid (a MIDI file); - for standard output")
      ->required();
  render->add_option("-t,--type", renderArgs.type, "Output type where the name does not tell it: wav, flac or mid")
      ->check(CLI::IsMember({"wav", "flac", "mid"}));
  render->add_option("--rate", renderArgs.sampleRate, "Sample rate in Hz")->check(CLI::Range(8000, 192000));
  render->add_option("-j,--jobs", renderArgs.jobs, "Songs rendered at once (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  render->add_flag("-f,--force", renderArgs.force,
                   "Replace an output file that already exists (never a read-only one)");
  AddTranslatorOptions(*render, renderArgs.choice);
  AddVerbosityOptions(*render, renderArgs.verbosity);

  LineArgs lineArgs;
  CLI::App* line = AddCommand(app, "line", "Play one music line on the speaker, or render it with -o");
  line->add_option("music", lineArgs.musicLine, "Music line in ZZT's notation, as after \"#play \"")->required();
  line->add_option("-o,--output", lineArgs.output,
                   "Render into this .wav, .flac or .mid file instead of playing; - for standard output");
  line->add_option("-t,--type", lineArgs.type, "Output type where the name does not tell it: wav, flac or mid")
      ->check(CLI::IsMember({"wav", "flac", "mid"}));
  line->add_option("--rate", lineArgs.sampleRate, "Sample rate in Hz")->check(CLI::Range(8000, 192000));
  line->add_flag("-f,--force", lineArgs.force, "Replace an output file that already exists (never a read-only one)");
  AddTranslatorOptions(*line, lineArgs.choice);
  AddVerbosityOptions(*line, lineArgs.verbosity);

  ExtractArgs extractArgs;
  CLI::App* extract = AddCommand(app, "extract", "Extract the music of world files into TUN files, one per world");
  extract->add_option("worlds", extractArgs.worlds, "ZZT world files, or ZIP archives of worlds")->required();
  extract->add_option("-d,--directory", extractArgs.directory, "Directory for the TUN files (default: current)");
  extract->add_option("--min-length", extractArgs.minimumLineLength,
                      "Minimum music line length (default 6; 0 also means 6)");
  extract->add_flag("-f,--force", extractArgs.force, "Replace TUN files that already exist (never a read-only one)");
  extract->add_flag("--titles", extractArgs.titles,
                    "After the songs, a title line per song naming its board and object, as jukebox names songs");
  extract->add_option("-j,--jobs", extractArgs.jobs, "Worker threads (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  AddVerbosityOptions(*extract, extractArgs.verbosity);

  std::string helpTopic;
  CLI::App* help = app.add_subcommand("help", "Show the help of a command: melotar help render");
  help->add_option("command", helpTopic, "A command");

  const auto findCommand = [&](const std::string& name) -> CLI::App* {
    // The empty filter makes CLI11 list every declared command. The overload without arguments
    // lists only those already parsed, which before parsing is none.
    for (CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == name) return command;
    }
    return nullptr;
  };
  // Caught before parsing so that a mistyped command gets a message listing the real ones. Words
  // starting with '-' are left to the parser, as they may be options such as --help.
  if (argc > 1 && argv[1][0] != '-' && findCommand(argv[1]) == nullptr) {
    err << "melotar: unknown command '" << argv[1]
        << "' (commands: info, render, line, extract, help; see melotar --help)\n";
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must come before that one or they would be reported as usage errors.
    return app.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << "melotar: " << e.what() << " (see melotar --help)\n";
    return kExitUsage;
  }

  try {
    if (*help) {
      // Without a topic the general help is shown. Asking for help on help itself is answered like
      // an unknown command.
      CLI::App* topic = helpTopic.empty() ? &app : findCommand(helpTopic);
      if (topic == nullptr || topic == help) {
        err << "melotar: no command '" << helpTopic << "' (commands: info, render, line, extract)\n";
        return kExitUsage;
      }
      out << (topic == &app ? app.help() : topic->help(app.get_name()));
      return 0;
    }
    if (*info) return RunInfo(infoArgs, out, err);
    if (*render) return RunRender(renderArgs, out, err);
    if (*line) return RunLine(lineArgs, out, err);
    if (*extract) return RunExtract(extractArgs, out, err);
  } catch (const AudioSettingError& e) {
    // A bad audio setting counts as a mistake in the command line, so it gets the usage status
    // where other failures get kExitFailure.
    err << "melotar: " << e.what() << "\n";
    return kExitUsage;
  } catch (const RunTimeError& e) {
    err << "melotar: " << ErrorLine(e) << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    // CommandFailure ends here too; its text is already final and is printed as it stands.
    err << "melotar: " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitUsage;
}

}  // namespace melotar::cli
