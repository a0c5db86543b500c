/*
 * Turns argv into the argument struct of one command and runs that command. The CommandLine
 * constructor declares the commands to CLI11, binds their options to fields of `parsed` and files
 * further rules in `checks`. RunMelotar tests the first word itself, lets CLI11 parse, refuses
 * leftover words, runs the checks of the chosen command and then dispatches. That order matters:
 * the checks need the parsed values, and the commands rely on the checks. Misuse ends in one line
 * on `err` and kExitUsage, other errors caught here in kExitFailure.
 */
#include "melotar/Cli.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/ProgramArguments.h"
#include "common/RunTimeError.h"
#include "common/Version.h"
#include "common/VisibleText.h"
#include "melotar/CliCommands.h"
#include "melotar/CliHelp.h"
#include "melotar/CliNumbers.h"
#include "melotar/CliOptions.h"
#include "melotar/ErrorText.h"
#include "music/SongLibrary.h"
#include "sound/SpeakerFactory.h"

namespace melotar {
namespace {

// The help texts of -j in render and extract spell this limit out, so they have to change with it.
constexpr std::int64_t kMostJobs = 1024;
// Kept by hand: a new command goes here and also into the list RunMelotar prints for an unknown
// help topic, which leaves out help.
constexpr char kCommandList[] = "info, render, line, extract, join, help";

std::string VersionText() { return "melotar " + std::string(kMelotarVersion) + "\n" + kLicenceLine; }

// The options are bound to these fields by reference when the commands are declared, so the struct
// has to stay at its address until the parse is over. songTexts keeps the -s values as typed until
// a check turns them into render.songs.
struct Parsed {
  std::string helpTopic;
  InfoArgs info;
  RenderArgs render;
  LineArgs line;
  ExtractArgs extract;
  JoinArgs join;
  std::vector<std::string> songTexts;
};

// The whole command line with every command, its options and their checks.
class CommandLine {
 public:
  CommandLine();

  CLI::App app{"Companion command line for ZZT music collections (TUN files).", "melotar"};
  CLI::App* info = nullptr;
  CLI::App* render = nullptr;
  CLI::App* line = nullptr;
  CLI::App* extract = nullptr;
  CLI::App* join = nullptr;
  CLI::App* help = nullptr;
  Parsed parsed;
  OptionChecks checks;

  // Finds a command by its exact name, help included, and returns null for anything else, the
  // empty string too.
  CLI::App* find(const std::string& name) {
    // The filter that accepts everything makes CLI11 list the declared commands. The overload
    // without a filter lists only commands already parsed, and RunMelotar calls find before the
    // parse.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
      if (command->get_name() == name) return command;
    }
    return nullptr;
  }

  // The help of a command ("melotar render [OPTIONS] FILE") or the program.
  std::string helpOf(CLI::App& command) const {
    // Commands enter their usage line when they are declared; the program itself has no entry and
    // gets the general form.
    const auto found = usages_.find(&command);
    return CommandHelp(command, found != usages_.end() ? found->second : "melotar COMMAND [OPTIONS] ...");
  }

 private:
  // Declares a command with what info, render, line, extract and join share. allow_extras keeps
  // words CLI11 cannot place in remaining(), where RefuseExtras words the error, instead of
  // letting the parse throw. The footer is copied from the program at this moment, so it must be
  // set before the first call.
  CLI::App* addCommand(const std::string& name, const std::string& usage, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description);
    command->set_help_flag("-h,--help", "Show this help and exit");
    command->set_version_flag("--version", VersionText(), "Show the version and exit");
    command->allow_extras();
    command->footer(app.get_footer());
    usages_[command] = "melotar " + name + " " + usage;
    return command;
  }
  void addInfo();
  void addRender();
  void addLine();
  void addExtract();
  void addJoin();
  void addTranslator(CLI::App& command, TranslatorChoice& choice);
  void addVerbosity(CLI::App& command, Verbosity& verbosity);
  void addSound(CLI::App& command, std::string& type, std::optional<int>& sampleRate, std::optional<double>& quality);

  // Keyed by address, which works because CLI11 keeps each subcommand in its own allocation while
  // more are added.
  std::map<const CLI::App*, std::string> usages_;
};

// Sets the program's own flags and footer first, then adds the commands, since these take settings
// over from the program as they are created.
CommandLine::CommandLine() {
  app.set_help_flag("-h,--help", "Show this help and exit");
  app.set_version_flag("--version", VersionText(), "Show the version and exit");
  // An option a command does not know stays with that command instead of being tried on the
  // program, so RefuseExtras finds it among the command's leftovers.
  app.fallthrough(false);
  app.require_subcommand(0, 1);  // "melotar help render" names a command, it runs none
  app.footer(
      "Names after -- are taken as names, even when they begin with '-'. \"-\" is standard input or "
      "output. More: man melotar.");
  addInfo();
  addRender();
  addLine();
  addExtract();
  addJoin();
  // Declared without addCommand, so it enters its own usage line and allows extras itself. It
  // takes one topic: in "melotar help render line" the word "line" is left over and refused.
  help = app.add_subcommand("help", "Show the help of a command: melotar help render");
  help->set_help_flag("-h,--help", "Show this help and exit");
  help->allow_extras();
  help->add_option("command", parsed.helpTopic, "A command")->type_name("COMMAND");
  usages_[help] = "melotar help [COMMAND]";
}

// Shared by render and line. Both options fill the same TranslatorChoice and are two answers to
// one question, so they are registered as excluding each other. info offers only --engine and
// declares it itself.
void CommandLine::addTranslator(CLI::App& command, TranslatorChoice& choice) {
  CLI::Option* translator = checks.choice(
      command, "--translator", choice.translator, {"jukebox", "notedesk", "studio"}, "jukebox|notedesk|studio",
      "Whose notation rules to play by: jukebox (default) or notedesk (also called studio)");
  CLI::Option* engine =
      checks.choice(command, "--engine", choice.engine, {"zzt"}, "zzt", "Play the lines as the game itself did");
  checks.exclusive(command, translator, engine);
}

void CommandLine::addVerbosity(CLI::App& command, Verbosity& verbosity) {
  CLI::Option* quiet = command.add_flag("-q,--quiet", verbosity.quiet, "Print nothing but errors");
  CLI::Option* verbose = command.add_flag("-v,--verbose", verbosity.verbose, "Also print a line per world or song");
  checks.exclusive(command, quiet, verbose);
}

// Shared by render and line. The rate and the quality are optionals, so an option left out can be
// told from one given with the default value.
void CommandLine::addSound(CLI::App& command, std::string& type, std::optional<int>& sampleRate,
                           std::optional<double>& quality) {
  std::vector<std::string> types;
  // The accepted names come from kOutputTypeNames, but the "wav|flac|..." text below is written by
  // hand and has to follow when that list changes.
  for (const std::string_view name : kOutputTypeNames) types.emplace_back(name);
  checks.choice(command, "-t,--type", type, types, "wav|flac|ogg|opus|mp3|mid",
                "Output type where the name does not tell it");
  checks.whole(command, "--rate", sampleRate, 8000, 192000, "HZ", "Sample rate in Hz, 8000 to 192000 (default 48000)");
  checks.decimal(command, "--quality", quality, kLowestQuality, kBestQuality, "Q",
                 "Encoding quality of ogg, opus and mp3, 0 (smallest) to 10 (best); default about 105 kbit/s");
}

void CommandLine::addInfo() {
  info = addCommand("info", "[OPTIONS] FILE...",
                    "Show what collections and worlds hold: titles, songs, lines, playing times; for a world its "
                    "boards and the objects that play music.");
  CLI::Option* files = info->add_option("files", parsed.info.files,
                                        "TUN files (- reads standard input), worlds (.ZZT, .SZT, .SAV) or ZIP "
                                        "archives of worlds")
                           ->type_name("FILE...");
  // A missing FILE is left to `checks`, not to CLI11's own required(): its exception would reach
  // ParseErrorLine, which could only say that the command line was not understood.
  checks.required(*info, files, "a FILE (a TUN file, a world or a ZIP archive)");
  info->add_flag("--json", parsed.info.json, "Write JSON for machines");
  checks.choice(*info, "--engine", parsed.info.engine, {"zzt"}, "zzt",
                "Playing times as the game itself plays the lines");
  addVerbosity(*info, parsed.info.verbosity);
}

// Several inputs are accepted here whether or not --split is given; the rule that they need it is
// not among the checks registered below.
void CommandLine::addRender() {
  RenderArgs& args = parsed.render;
  render = addCommand("render", "[OPTIONS] FILE... -o OUTPUT",
                      "Render songs of collections, worlds, ZIP archives or folders into a WAV, FLAC, Ogg Vorbis, "
                      "Opus, MP3 or MIDI file, or a file per song.");
  CLI::Option* files =
      render
          ->add_option("files", args.files,
                       "TUN files (- reads standard input), worlds (.ZZT, .SZT, .SAV), ZIP archives of worlds, or "
                       "folders of them; several need --split")
          ->type_name("FILE...");
  checks.required(*render, files, "a FILE (a TUN file, a world, a ZIP archive or a folder)");
  render->add_flag("-r,--recursive", args.recursive, "A folder's sub-folders too");
  CLI::Option* output =
      render
          ->add_option("-o,--output", args.output,
                       "Output file: .wav, .flac, .ogg, .opus, .mp3 or .mid (a MIDI file); - for standard output; "
                       "with --split a name per song such as 'DIR/{n} {title}.ogg'")
          ->type_name("OUTPUT");
  checks.required(*render, output, "-o OUTPUT (a file name, or - for standard output)");
  // An option bound to a vector would take the words after it as well, so in "-s 3 a.tun" the file
  // would become a song. With allow_extra_args(false) each -s takes one value, and "-s 1-3 -s 7"
  // gives the two texts "1-3" and "7".
  CLI::Option* songs =
      render
          ->add_option("-s,--song", parsed.songTexts,
                       "Songs to render: a number, a range or a list such as 1-3,7 (repeatable; default every song)")
          ->type_name("SONGS")
          ->allow_extra_args(false);
  // Songs above 500 exist for notedesk's translator; whether a song exists
  // is the render's question.
  checks.add(*render, [this, songs] {
    // Runs after the parse, when songTexts holds the values of every -s. Without -s the selection
    // keeps its initial state. The lambda holds `this`, so the CommandLine must not be moved.
    if (songs->count() > 0) parsed.render.songs = SongSelection(parsed.songTexts);
  });
  addSound(*render, args.type, args.sampleRate, args.quality);
  render->add_flag("--split", args.split,
                   "One file per song, named by -o with {n} the song number, {title} its title, {album} the "
                   "collection's title and {world} the file's name; folders in the name are made");
  checks.whole(*render, "-j,--jobs", args.jobs, 1, kMostJobs, "N",
               "Files rendered at once with --split, 1 to 1024 (default: one per usable core)");
  checks.whole(*render, "--volume", args.volumePercent, 0, 100, "PERCENT",
               "Level in percent of the normal loudness, 0 to 100 (default 100)");
  render->add_flag("-f,--force", args.force, "Replace an output file that already exists (never a read-only one)");
  addTranslator(*render, args.choice);
  addVerbosity(*render, args.verbosity);
}

// MUSIC is a single word to CLI11, so a line with blanks has to be quoted: "melotar line cde fga"
// takes "cde" and leaves "fga" to be refused. Unlike in render and join, -o is not required,
// because without it the line is played.
void CommandLine::addLine() {
  LineArgs& args = parsed.line;
  line = addCommand("line", "[OPTIONS] MUSIC", "Play one music line on the speaker, or render it with -o.");
  CLI::Option* music = line->add_option("music", args.musicLine, "Music line in ZZT's notation, as after \"#play \"")
                           ->type_name("MUSIC");
  checks.required(*line, music, "a MUSIC line (a music line that begins with '-' goes after --)");
  line->add_option("-o,--output", args.output,
                   "Render into this .wav, .flac, .ogg, .opus, .mp3 or .mid file instead of playing; - for "
                   "standard output")
      ->type_name("OUTPUT");
  addSound(*line, args.type, args.sampleRate, args.quality);
  checks.whole(*line, "--volume", args.volumePercent, 0, 100, "PERCENT",
               "Level in percent of the normal loudness, 0 to 100 (default: MELOTAR_VOLUME, else 100)");
  line->add_flag("-f,--force", args.force, "Replace an output file that already exists (never a read-only one)");
  addTranslator(*line, args.choice);
  addVerbosity(*line, args.verbosity);
}

// The FILE[:SONGS] words are stored as typed; nothing here splits off the songs or checks them.
void CommandLine::addJoin() {
  JoinArgs& args = parsed.join;
  join = addCommand("join", "[OPTIONS] FILE[:SONGS]... -o OUTPUT.tun",
                    "Make one TUN collection of songs copied from TUN files, worlds and ZIP archives.");
  CLI::Option* songs =
      join->add_option("songs", args.songs,
                       "A TUN file, world or ZIP archive, with :SONGS for some of its songs (TOWN.ZZT:5, a.tun:1-3,7); "
                       "without, every song")
          ->type_name("FILE[:SONGS]...");
  checks.required(*join, songs, "a FILE (a TUN file, a world or a ZIP archive)");
  CLI::Option* output = join->add_option("-o,--output", args.output, "The TUN file to write")->type_name("OUTPUT");
  checks.required(*join, output, "-o OUTPUT (a TUN file name)");
  join->add_option("--title", args.title, "The collection's title (default: the output's name)")->type_name("TITLE");
  join->add_flag("-f,--force", args.force, "Replace an output file that already exists (never a read-only one)");
  addVerbosity(*join, args.verbosity);
}

void CommandLine::addExtract() {
  ExtractArgs& args = parsed.extract;
  extract =
      addCommand("extract", "[OPTIONS] WORLD...", "Extract the music of world files into TUN files, one per world.");
  CLI::Option* worlds =
      extract->add_option("worlds", args.worlds, "ZZT world files, or ZIP archives of worlds")->type_name("WORLD...");
  checks.required(*extract, worlds, "a WORLD (a ZZT world file or a ZIP archive)");
  extract->add_option("-d,--directory", args.directory, "Directory for the TUN files (default: current)")
      ->type_name("DIR");
  // 0 is let through because SettingsFor reads it as kDefaultMinimumLineLength. The upper end is
  // the largest std::int32_t, the type BatchOptions uses for this length.
  checks.whole(*extract, "--min-length", args.minimumLineLength, 0, std::numeric_limits<std::int32_t>::max(), "N",
               "Minimum music line length (default 6; 0 also means 6)");
  extract->add_flag("-f,--force", args.force, "Replace TUN files that already exist (never a read-only one)");
  extract->add_flag("--titles", args.titles,
                    "After the songs, a title line per song naming its board and object, as jukebox names songs");
  extract->add_flag("--exact", args.exact,
                    "Take \"#play\" only as written, in lower case: byte for byte what tunemine writes "
                    "(default: any case, as the game and the players read worlds)");
  // BatchOptions writes "one per core" as 0 threads, but here 0 is out of range: the default is
  // asked for by leaving the option out.
  checks.whole(*extract, "-j,--jobs", args.jobs, 1, kMostJobs, "N",
               "Worker threads, 1 to 1024 (default: one per usable core)");
  addVerbosity(*extract, args.verbosity);
}

// What CLI11 itself refuses, in the words of the rest: an option given
// without its value.
std::string ParseErrorLine(const CLI::ParseError& error) {
  // Cuts the option's name out of CLI11's message, from the first dash up to a colon, comma or
  // blank. A message that starts with "--rate: " has dash 0 and end 6 and becomes "--rate needs a
  // value"; one that starts with "-o,--output" would give "-o". Without such an end the rest of
  // the message is kept, as substr clamps the length.
  const std::string what = error.what();
  const std::size_t dash = what.find('-');
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && dash != std::string::npos) {
    const std::size_t end = what.find_first_of(":, ", dash);
    return what.substr(dash, end - dash) + " needs a value";
  }
  return "the command line was not understood";
}

// Extras left once options and names are taken: an unknown option or a name
// too many.
void RefuseExtras(const CLI::App& command, bool isLine) {
  // These are the words the parse of this command could not place, in the order they were typed.
  std::vector<std::string> extras = command.remaining();
  // The "--" that ends the options stays among them: what comes after it is
  // never an option, only a name too many.
  const bool afterDashes = !extras.empty() && extras.front() == "--";
  // A "--" whose names were all taken is no error: "melotar line -- -cde" leaves only the "--",
  // and the list is empty after this.
  std::erase(extras, "--");
  if (extras.empty()) return;
  const std::string& first = extras.front();
  if (afterDashes) {
    // After "--" CLI11 reads no options, so in "melotar line -- -cde -o x.wav" the "-o" is a
    // leftover name. The message says where options belong instead of calling -o unknown.
    throw UsageError("unexpected argument '" + first + "' after -- (options go before --" +
                     (isLine ? ", as in melotar line -o OUT.wav -- -cde)" : ")"));
  }
  // A lone "-" means standard input or output, so it counts as a name and gets the message for
  // unexpected arguments below.
  if (first.size() > 1 && first.front() == '-') {
    std::string line = "unknown option '" + first + "'";
    if (isLine) line += " (a music line that begins with '-' goes after --: melotar line -- " + first + ")";
    throw UsageError(line);
  }
  throw UsageError("unexpected argument '" + first + "'");
}

// The line can quote words from the command line, so it passes through VisibleText before it is
// printed. seeHelp needs no such step, as RunMelotar builds it from fixed text and a command name
// that find has matched. The exit code is returned so that callers can write "return Usage(...)".
int Usage(std::ostream& err, const std::string& line, const std::string& seeHelp) {
  err << "melotar: " << VisibleText(line) << " (see " << seeHelp << ")\n";
  return kExitUsage;
}

}  // namespace

// Returns 0 for help and version texts, the command's own result when it runs to its end, and
// otherwise kExitUsage or kExitFailure. Exceptions derived from std::exception that the parsed
// command throws end here as one line on `err`.
int RunMelotar(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine commandLine;
  CLI::App& app = commandLine.app;
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc < 2) return Usage(err, std::string("no command given (commands: ") + kCommandList + ")", "melotar --help");
  // The first word has to be a command or one of these three flags, so "melotar -q render" is
  // refused as an unknown option. From here on `command` is null only for the three flags, and for
  // those the parse ends in an exception, which is why *command can be used after it.
  if (first != "--help" && first != "-h" && first != "--version" && commandLine.find(first) == nullptr) {
    const bool option = first.size() > 1 && first.front() == '-';
    return Usage(err,
                 (option ? "unknown option '" : "unknown command '") + first + "' (commands: " + kCommandList + ")",
                 "melotar --help");
  }
  CLI::App* command = commandLine.find(first);
  // Errors in the help command point to the program's help, not to "melotar help --help".
  const std::string seeHelp =
      command != nullptr && command != commandLine.help ? "melotar " + first + " --help" : "melotar --help";
  // CLI11 derives its calls for help and version from ParseError, so their handlers must come
  // before the one for ParseError; behind it they would be reported as misuse.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The first word decides whose help is shown: "melotar render --help" shows render's, "melotar
    // --help render" the program's.
    out << commandLine.helpOf(command != nullptr ? *command : app);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << commandLine.helpOf(app);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    return Usage(err, ParseErrorLine(e), seeHelp);
  }

  try {
    // Leftovers are refused before the checks run. For "melotar line -cde" the user is thus told
    // that -cde is unknown and goes after "--", not that MUSIC is missing.
    RefuseExtras(*command, command == commandLine.line);
    // Only the chosen command is checked, so what another command requires does not matter.
    commandLine.checks.check(*command);
    Parsed& parsed = commandLine.parsed;
    if (command == commandLine.help) {
      // No topic means the program's help. "help" itself is refused as a topic, which is why the
      // list in the message leaves it out.
      CLI::App* topic = parsed.helpTopic.empty() ? &app : commandLine.find(parsed.helpTopic);
      if (topic == nullptr || topic == commandLine.help)
        throw UsageError("no command '" + parsed.helpTopic + "' (commands: info, render, line, extract, join)");
      out << commandLine.helpOf(*topic);
      return 0;
    }
    if (command == commandLine.info) return RunInfo(parsed.info, out, err);
    if (command == commandLine.render) return RunRender(parsed.render, out, err);
    if (command == commandLine.line) return RunLine(parsed.line, out, err);
    if (command == commandLine.extract) return RunExtract(parsed.extract, out, err);
    if (command == commandLine.join) return RunJoin(parsed.join, out, err);
  } catch (const UsageError& e) {
    return Usage(err, e.what(), seeHelp);
  } catch (const AudioSettingError& e) {
    // A sound setting refused while the command runs counts as misuse, with the same exit code and
    // pointer to the help as a bad option.
    return Usage(err, e.what(), seeHelp);
  } catch (const RunTimeError& e) {
    err << "melotar: " << VisibleText(ErrorLine(e)) << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    err << "melotar: " << VisibleText(e.what()) << "\n";
    return kExitFailure;
  }
  // Reached only by a command that find knows but that has no branch above, so a newly declared
  // command needs its own line there.
  return kExitUsage;
}

}  // namespace melotar
