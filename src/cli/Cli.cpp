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
#include "cli/ProgressBar.h"
#include "cli/Render.h"
#include "cli/SongPlayback.h"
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

struct TranslatorChoice {
  std::string translator = "jukebox";
  std::string engine;

  Translator resolve() const {
    if (engine == "zzt") return Translator::Zzt;
    return TranslatorNamed(translator).value_or(Translator::Jukebox);
  }
};

void AddTranslatorOptions(CLI::App& command, TranslatorChoice& choice) {
  auto* translator = command.add_option("--translator", choice.translator,
                                        "Whose notation rules to play by: jukebox (default) or studio (notedesk)");
  translator->check(CLI::IsMember({"jukebox", "studio"}));
  command.add_option("--engine", choice.engine, "zzt: play the lines as the game itself did")
      ->check(CLI::IsMember({"zzt"}))
      ->excludes(translator);
}

bool StderrIsTerminal() { return IsTerminal(STDERR_FILENO); }

// --- info ------------------------------------------------------------------

struct InfoArgs {
  std::vector<std::string> files;
  bool json = false;
};

int RunInfo(const InfoArgs& args, std::ostream& out, std::ostream& err) {
  // Collections and worlds, in the order given; an archive gives its worlds.
  std::vector<std::variant<CollectionInfo, WorldInfo>> infos;
  std::vector<std::string> problems;
  for (const std::string& file : args.files) {
    if (world::IsArchiveFileName(file)) {
      std::vector<WorldInfo> worlds;
      DescribeArchiveWorlds(file, worlds, problems);
      for (WorldInfo& world : worlds) infos.emplace_back(std::move(world));
    } else if (world::IsWorldFileName(file)) {
      infos.emplace_back(DescribeWorldFile(file));
    } else {
      infos.emplace_back(DescribeCollection(file));
    }
  }
  for (const std::string& problem : problems) err << "melotar: " << problem << "\n";
  if (args.json) out << "[";
  for (std::size_t i = 0; i < infos.size(); ++i) {
    if (args.json) out << (i ? ",\n " : "\n ");
    if (!args.json && i) out << "\n";
    if (const auto* collection = std::get_if<CollectionInfo>(&infos[i])) {
      args.json ? WriteCollectionJson(out, *collection) : WriteInfoText(out, *collection);
    } else {
      const WorldInfo& world = std::get<WorldInfo>(infos[i]);
      args.json ? WriteWorldInfoJson(out, world) : WriteWorldInfoText(out, world);
    }
  }
  if (args.json) out << (infos.empty() ? "]\n" : "\n]\n");
  return problems.empty() ? 0 : kExitFailure;
}

// --- render ----------------------------------------------------------------

struct RenderArgs {
  std::string file;
  std::vector<std::int32_t> songs;
  std::string output;
  TranslatorChoice choice;
  int sampleRate = kDefaultSampleRate;
};

int RunRender(const RenderArgs& args, std::ostream& out, std::ostream& err) {
  RenderRequest request;
  request.collectionPath = args.file;
  request.songs = args.songs;
  request.translator = args.choice.resolve();
  request.output = args.output;
  request.sampleRate = args.sampleRate;
  SoundFormatFor(request.output);  // refuse a bad name before any work

  std::unique_ptr<ProgressBar> bar;
  const RenderReport report = RenderSongs(request, [&](std::int64_t done, std::int64_t total) {
    if (!bar) bar = std::make_unique<ProgressBar>(err, StderrIsTerminal(), "render", total);
    bar->update(done);
  });
  if (bar) bar->finish();
  out << "Wrote " << args.output << ": " << report.songs.size() << (report.songs.size() == 1 ? " song, " : " songs, ")
      << FormatPlayingTime(report.seconds) << " of sound (" << TranslatorName(request.translator) << ")\n";
  return 0;
}

// --- line ------------------------------------------------------------------

struct LineArgs {
  std::string musicLine;
  std::string output;
  TranslatorChoice choice;
  int sampleRate = kDefaultSampleRate;
};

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
  while (!tone.waitForNoPendingNotes(std::chrono::seconds(1))) {
  }
  while (!tone.waitUntilIdle(std::chrono::seconds(1))) {
  }
  // What the device holds still has to reach the loudspeaker.
  std::this_thread::sleep_for(kDeviceDrain);
}

void PlayLineOnSpeaker(std::string_view musicLine, Translator translator, std::ostream& err) {
  SpeakerChoice choice = makeSpeakerFromEnvironment();
  if (!choice.fallbackNotice.empty()) err << "melotar: " << choice.fallbackNotice << "\n" << std::flush;
  PlayLineThrough(*choice.speaker, musicLine, translator);
  const std::string notice = choice.speaker->closingNotice();
  if (!notice.empty()) err << "melotar: " << notice << "\n";
}

int RunLine(const LineArgs& args, std::ostream& out, std::ostream& err) {
  const std::string musicLine = utf8ToCp437(args.musicLine);
  const Translator translator = args.choice.resolve();
  if (args.output.empty()) {
    PlayLineOnSpeaker(musicLine, translator, err);
    return 0;
  }
  const RenderReport report = RenderLine(musicLine, translator, args.output, args.sampleRate);
  out << "Wrote " << args.output << ": " << FormatPlayingTime(report.seconds) << " of sound ("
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
};

int RunExtract(const ExtractArgs& args, std::ostream& out, std::ostream& err) {
  if (!std::filesystem::is_directory(args.directory)) {
    throw CommandFailure(args.directory + ": no such directory");
  }
  BatchOptions options;
  std::vector<std::filesystem::path> archives;
  for (const std::string& world : args.worlds) {
    (world::IsArchiveFileName(world) ? archives : options.worlds).emplace_back(world);
  }
  options.outputDirectory = args.directory;
  options.minimumLineLength = args.minimumLineLength;
  options.overwrite = args.force;
  options.titles = args.titles;
  options.threads = args.jobs;
  std::tie(options.dateText, options.timeText) = LocalDateAndTime();

  ProgressBar bar(err, StderrIsTerminal(), "extract", static_cast<std::int64_t>(options.worlds.size()));
  BatchSummary summary = ExtractWorlds(options, [&](std::int64_t done) { bar.update(done); });
  bar.update(static_cast<std::int64_t>(options.worlds.size()));
  bar.finish();
  ExtractArchives(archives, options, summary);

  for (const WorldOutcome& outcome : summary.worlds) {
    if (!outcome.succeeded) err << "melotar: " << outcome.error << "\n";
  }
  const std::int64_t succeeded = static_cast<std::int64_t>(summary.worlds.size()) - summary.failures;
  out << "Extracted " << succeeded << " of " << summary.worlds.size()
      << (summary.worlds.size() == 1 ? " world" : " worlds") << ": " << summary.songs << " songs, "
      << summary.musicLines << " lines, " << summary.failures << (summary.failures == 1 ? " failure" : " failures")
      << " (" << summary.threadsUsed << (summary.threadsUsed == 1 ? " thread)" : " threads)") << "\n";
  return summary.failures == 0 ? 0 : kExitFailure;
}

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->set_version_flag("--version", VersionText(), "Show the version and exit");
  return command;
}

}  // namespace

int RunMelotar(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Companion command line for ZZT music collections (TUN files)", "melotar"};
  app.set_version_flag("--version", VersionText(), "Show the version and exit");
  app.require_subcommand(1);
  app.fallthrough(false);

  InfoArgs infoArgs;
  CLI::App* info = AddCommand(app, "info",
                              "Show what collections and worlds hold: titles, songs, lines, playing times; "
                              "for a world its boards and the objects that play music");
  info->add_option("files", infoArgs.files, "TUN files, worlds (.ZZT, .SZT, .SAV) or ZIP archives of worlds")
      ->required();
  info->add_flag("--json", infoArgs.json, "Write JSON for machines");

  RenderArgs renderArgs;
  CLI::App* render = AddCommand(app, "render", "Render songs of a collection into a WAV or FLAC file");
  render->add_option("file", renderArgs.file, "TUN file")->required();
  render->add_option("-s,--song", renderArgs.songs, "Song number to render (repeatable; default every song)")
      ->check(CLI::Range(1, SongLibrary::kMaxSongs))
      ->allow_extra_args(false);
  render->add_option("-o,--output", renderArgs.output, "Output file, .wav or .flac")->required();
  render->add_option("--rate", renderArgs.sampleRate, "Sample rate in Hz")->check(CLI::Range(8000, 192000));
  AddTranslatorOptions(*render, renderArgs.choice);

  LineArgs lineArgs;
  CLI::App* line = AddCommand(app, "line", "Play one music line on the speaker, or render it with -o");
  line->add_option("music", lineArgs.musicLine, "Music line in ZZT's notation, as after \"#play \"")->required();
  line->add_option("-o,--output", lineArgs.output, "Render into this .wav or .flac file instead of playing");
  line->add_option("--rate", lineArgs.sampleRate, "Sample rate in Hz")->check(CLI::Range(8000, 192000));
  AddTranslatorOptions(*line, lineArgs.choice);

  ExtractArgs extractArgs;
  CLI::App* extract = AddCommand(app, "extract", "Extract the music of world files into TUN files, one per world");
  extract->add_option("worlds", extractArgs.worlds, "ZZT world files, or ZIP archives of worlds")->required();
  extract->add_option("-d,--directory", extractArgs.directory, "Directory for the TUN files (default: current)");
  extract->add_option("--min-length", extractArgs.minimumLineLength,
                      "Minimum music line length (default 6; 0 also means 6)");
  extract->add_flag("-f,--force", extractArgs.force, "Replace TUN files that already exist");
  extract->add_flag("--titles", extractArgs.titles,
                    "After the songs, a title line per song naming its board and object, as jukebox names songs");
  extract->add_option("-j,--jobs", extractArgs.jobs, "Worker threads (default: one per core)")
      ->check(CLI::Range(1u, 1024u));

  const auto isCommand = [&](const std::string& name) {
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == name) return true;
    }
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !isCommand(argv[1])) {
    err << "melotar: unknown command '" << argv[1] << "' (commands: info, render, line, extract; see melotar --help)\n";
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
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
    if (*info) return RunInfo(infoArgs, out, err);
    if (*render) return RunRender(renderArgs, out, err);
    if (*line) return RunLine(lineArgs, out, err);
    if (*extract) return RunExtract(extractArgs, out, err);
  } catch (const AudioSettingError& e) {
    err << "melotar: " << e.what() << "\n";
    return kExitUsage;
  } catch (const RunTimeError& e) {
    err << "melotar: " << ErrorLine(e) << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    err << "melotar: " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitUsage;
}

}  // namespace melotar::cli
