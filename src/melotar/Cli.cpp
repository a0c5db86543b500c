#include "melotar/Cli.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/RunTimeError.h"
#include "common/Version.h"
#include "common/VisibleText.h"
#include "melotar/CliCommands.h"
#include "melotar/ErrorText.h"
#include "music/SongLibrary.h"
#include "sound/SpeakerFactory.h"

namespace melotar::cli {
namespace {

std::string VersionText() { return "melotar " + std::string(kMelotarVersion); }

void AddTranslatorOptions(CLI::App& command, TranslatorChoice& choice) {
  auto* translator = command.add_option("--translator", choice.translator,
                                        "Whose notation rules to play by: jukebox (default) or studio (notedesk)");
  translator->check(CLI::IsMember({"jukebox", "studio"}));
  command.add_option("--engine", choice.engine, "zzt: play the lines as the game itself did")
      ->check(CLI::IsMember({"zzt"}))
      ->excludes(translator);
}

void AddVerbosityOptions(CLI::App& command, Verbosity& verbosity) {
  auto* quiet = command.add_flag("-q,--quiet", verbosity.quiet, "Print nothing but errors");
  command.add_flag("-v,--verbose", verbosity.verbose, "Also print a line per world or song")->excludes(quiet);
}

// A whole number (or any number) from `least` to `most`, refused in words
// that say what was wrong: "abc is not a number", "0 is below 1".
template <typename Number>
CLI::Validator NumberFrom(Number least, Number most) {
  return CLI::Validator(
      [least, most](std::string& text) -> std::string {
        Number value{};
        if (!CLI::detail::lexical_cast(text, value)) {
          return text + " is not " + (std::is_integral_v<Number> ? "a whole number" : "a number");
        }
        if (value < least) return text + " is below " + CLI::detail::to_string(least);
        if (value > most) return text + " is above " + CLI::detail::to_string(most);
        return {};
      },
      "NUMBER");
}

// The output options render and line share: type, rate, quality.
void AddSoundOptions(CLI::App& command, std::string& type, int& sampleRate, std::optional<double>& quality) {
  std::vector<std::string> types;
  for (const std::string_view name : kOutputTypeNames) types.emplace_back(name);
  command.add_option("-t,--type", type, "Output type where the name does not tell it")->check(CLI::IsMember(types));
  command.add_option("--rate", sampleRate, "Sample rate in Hz (default 48000)")->check(NumberFrom(8000, 192000));
  command
      .add_option("--quality", quality,
                  "Encoding quality of ogg, opus and mp3, 0 (smallest) to 10 (best); default about 105 kbit/s")
      ->check(NumberFrom(kLowestQuality, kBestQuality));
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
  CLI::App* render =
      AddCommand(app, "render", "Render songs of a collection into a WAV, FLAC, Ogg Vorbis, Opus, MP3 or MIDI file");
  render->add_option("file", renderArgs.file, "TUN file (- reads standard input)")->required();
  render
      ->add_option("-s,--song", renderArgs.songs, "Song number to render (repeatable; default every song)")
      // Songs above 500 exist for notedesk's translator; whether a song
      // exists is the render's question.
      ->check(NumberFrom<std::int32_t>(1, std::numeric_limits<std::int32_t>::max()))
      ->allow_extra_args(false);
  render
      ->add_option("-o,--output", renderArgs.output,
                   "Output file: .wav, .flac, .ogg, .opus, .mp3 or .mid (a MIDI file); - for standard output; "
                   "with --split a name per song such as 'DIR/{n} {title}.ogg'")
      ->required();
  AddSoundOptions(*render, renderArgs.type, renderArgs.sampleRate, renderArgs.quality);
  render->add_flag("--split", renderArgs.split,
                   "One file per song, named by -o with {n} the song number and {title} its title");
  render->add_option("-j,--jobs", renderArgs.jobs, "Songs rendered at once (default: one per usable core)")
      ->check(NumberFrom(1u, 1024u));
  render->add_option("--volume", renderArgs.volumePercent, "Level in percent of the normal loudness (default 100)")
      ->check(CLI::Range(0, 100));
  render->add_flag("-f,--force", renderArgs.force,
                   "Replace an output file that already exists (never a read-only one)");
  AddTranslatorOptions(*render, renderArgs.choice);
  AddVerbosityOptions(*render, renderArgs.verbosity);

  LineArgs lineArgs;
  CLI::App* line = AddCommand(app, "line", "Play one music line on the speaker, or render it with -o");
  line->add_option("music", lineArgs.musicLine, "Music line in ZZT's notation, as after \"#play \"")->required();
  line->add_option("-o,--output", lineArgs.output,
                   "Render into this .wav, .flac, .ogg, .opus, .mp3 or .mid file instead of playing; "
                   "- for standard output");
  AddSoundOptions(*line, lineArgs.type, lineArgs.sampleRate, lineArgs.quality);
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
  extract->add_flag("--exact", extractArgs.exact,
                    "Take \"#play\" only as written, in lower case: byte for byte what tunemine writes "
                    "(default: any case, as the game and the players read worlds)");
  extract->add_option("-j,--jobs", extractArgs.jobs, "Worker threads (default: one per usable core)")
      ->check(NumberFrom(1u, 1024u));
  AddVerbosityOptions(*extract, extractArgs.verbosity);

  std::string helpTopic;
  CLI::App* help = app.add_subcommand("help", "Show the help of a command: melotar help render");
  help->add_option("command", helpTopic, "A command");

  const auto findCommand = [&](const std::string& name) -> CLI::App* {
    for (CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == name) return command;
    }
    return nullptr;
  };
  if (argc > 1 && argv[1][0] != '-' && findCommand(argv[1]) == nullptr) {
    err << "melotar: unknown command '" << VisibleText(argv[1])
        << "' (commands: info, render, line, extract, help; see melotar --help)\n";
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
    const CLI::App* command = argc > 1 ? findCommand(argv[1]) : nullptr;
    const std::string seeHelp =
        command != nullptr && command != help ? "melotar " + command->get_name() + " --help" : "melotar --help";
    err << "melotar: " << VisibleText(e.what());
    if (command == line && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && argc > 2) {
      // CLI11 takes a line such as "-cde" for options.
      err << " (a music line that begins with '-' goes after --: melotar line -- " << VisibleText(argv[argc - 1])
          << ")";
    }
    err << " (see " << seeHelp << ")\n";
    return kExitUsage;
  }

  try {
    if (*help) {
      CLI::App* topic = helpTopic.empty() ? &app : findCommand(helpTopic);
      if (topic == nullptr || topic == help) {
        err << "melotar: no command '" << VisibleText(helpTopic) << "' (commands: info, render, line, extract)\n";
        return kExitUsage;
      }
      // App::help would show the help of the command just parsed: "help".
      out << (topic == &app ? app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal)
                            : topic->help(app.get_name()));
      return 0;
    }
    if (*info) return RunInfo(infoArgs, out, err);
    if (*render) return RunRender(renderArgs, out, err);
    if (*line) return RunLine(lineArgs, out, err);
    if (*extract) return RunExtract(extractArgs, out, err);
  } catch (const UsageError& e) {
    err << "melotar: " << VisibleText(e.what()) << "\n";
    return kExitUsage;
  } catch (const AudioSettingError& e) {
    err << "melotar: " << VisibleText(e.what()) << "\n";
    return kExitUsage;
  } catch (const RunTimeError& e) {
    err << "melotar: " << VisibleText(ErrorLine(e)) << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    err << "melotar: " << VisibleText(e.what()) << "\n";
    return kExitFailure;
  }
  return kExitUsage;
}

}  // namespace melotar::cli
