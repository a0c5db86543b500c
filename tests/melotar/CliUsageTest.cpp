// Usage errors of every command: status 2, one line in the program's own
// words that names the option and the value, and nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliTestSupport.h"
#include "melotar/CliCommands.h"
#include "melotar/CliNumbers.h"

namespace melotar::testing {
namespace {

// Puts each argument in its own quotes, so an empty one or one with a space at its end can be told
// apart in a failure trace: {"-s", ""} becomes '-s' ''.
std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& arg : args) shown += "'" + arg + "' ";
  return shown;
}

// Songs are numbered 1 to 5, so lists such as "1-3,5" name songs that exist; refusals of a song
// list therefore come from the list itself and not from the collection.
std::string FiveSongs() {
  std::string text = TunText({"; Melotar File v1.0", "; $TITLE Five", "; $SONGS BEGIN"});
  for (int song = 1; song <= 5; ++song) text += TunText({"; $SONG " + std::to_string(song), "qc", "; $SONG ENDS"});
  return text + TunText({"; $SONGS END", "; $EOF"});
}

// Phrases of the argument library that must never reach a user.
void ExpectOwnWords(const std::string& err) {
  // The search is case-sensitive and matches inside words. "Value " with a capital and a space
  // leaves "--rate needs a value" alone, while "INT" would also hit an upper-case placeholder such
  // as POINT. Text containing "UINT" fails twice, since "INT" is found in it too.
  for (const char* phrase : {"is required", "Value ", "not in range", "Could not convert", "The following argument",
                             "excludes", "Expected exactly", "required but received", "INT", "TEXT", "UINT"}) {
    EXPECT_EQ(err.find(phrase), std::string::npos) << phrase << " in " << err;
  }
}

// A usage error: status 2, one line "melotar: ... (see melotar CMD --help)",
// nothing on stdout and nothing left in `dir` but the input.
void ExpectUsageError(const std::vector<std::string>& args, const std::string& says, const TempDirectory& dir) {
  // The trace also covers failures raised inside ExpectOwnWords, which knows nothing of the
  // arguments itself.
  SCOPED_TRACE(Shown(args));
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.exitCode, melotar::kExitUsage) << run.err;
  // CountLines counts newline characters, so the message has to end its line to count as one.
  EXPECT_EQ(CountLines(run.err), 1) << run.err;
  // rfind with position 0 can match only at the very start, which makes this a "begins with" test.
  EXPECT_EQ(run.err.rfind("melotar: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
  // Only these four first arguments put a command name in the hint. An empty command line,
  // "bogus", "--bogus" and "help" all expect the plain "(see melotar --help)". The empty() test
  // has to come first because args[0] does not exist for the case without arguments.
  const bool ofCommand =
      !args.empty() && (args[0] == "info" || args[0] == "render" || args[0] == "line" || args[0] == "extract");
  const std::string command = ofCommand ? args[0] + " " : "";
  EXPECT_NE(run.err.find("(see melotar " + command + "--help)\n"), std::string::npos) << run.err;
  ExpectOwnWords(run.err);
  EXPECT_EQ(run.out, "");
  // Counts the entries directly in the directory, so a caller must have put exactly one there
  // beforehand. An output file, even a partly written one, would make it two.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "only the input stays";
}

// Ten options times twelve values, less the one skipped pair, gives 119 command lines. All of them
// share one directory, so a file left by one would also fail those after it.
TEST(CliUsage, EveryNumericOptionTakesPlainDecimalInRangeOnly) {
  TempDirectory dir;
  const std::string tun = dir.write("five.tun", FiveSongs()).string();
  // This world is never written: a second file would break the count in ExpectUsageError. The bad
  // number must thus be reported in preference to the missing world.
  const std::string world = (dir / "w.zzt").string();
  // `option` is what is typed and `named` what the message must say. They differ for -j, which is
  // reported as --jobs, while -s is reported as typed.
  struct Option {
    std::vector<std::string> before;  // the command line up to the option
    std::string option;
    std::string named;  // how the message names it
  };
  // The output types are ones the option goes with. With a.flac, for example, --quality would be
  // refused for the file type, as a later test expects, and the value would not be what is tested.
  const std::vector<Option> options = {
      {{"render", tun, "-o", (dir / "a.mp3").string()}, "--rate", "--rate"},
      {{"render", tun, "-o", (dir / "a.mp3").string()}, "--quality", "--quality"},
      {{"render", tun, "-o", (dir / "a.ogg").string()}, "--volume", "--volume"},
      {{"render", tun, "-o", (dir / "a.wav").string()}, "-j", "--jobs"},
      {{"render", tun, "-o", (dir / "a.wav").string()}, "-s", "-s"},
      {{"line", "cde", "-o", (dir / "n.mp3").string()}, "--rate", "--rate"},
      {{"line", "cde", "-o", (dir / "n.mp3").string()}, "--quality", "--quality"},
      {{"line", "cde", "-o", (dir / "n.opus").string()}, "--volume", "--volume"},
      {{"extract", world, "-d", dir.path().string()}, "--min-length", "--min-length"},
      {{"extract", world, "-d", dir.path().string()}, "-j", "--jobs"},
  };
  for (const Option& option : options) {
    // "nan" compares false with both ends of a range, so a check for "below or above" alone would
    // let it through. The 31 nines do not fit a 64-bit integer but are an ordinary finite double,
    // so they cover both overflow and range.
    for (const std::string& value : {std::string("nan"), std::string("inf"), std::string("-inf"), std::string("-0"),
                                     std::string("1e1"), std::string("0x10"), std::string(), std::string(" 5"),
                                     std::string("5 "), std::string("+5"), std::string("1,5"), std::string(31, '9')}) {
      if (value == "1,5" && option.option == "-s") continue;  // a list of two songs
      std::vector<std::string> args = option.before;
      // "--rate=-0": a value that begins with '-' is no option of its own.
      if (!value.empty() && value.front() == '-' && option.option.size() > 2) {
        args.push_back(option.option + "=" + value);
      } else {
        // Short options get even "-0" and "-inf" as a separate argument, which must still be taken
        // as their value: "-j", "-inf" expects --jobs '-inf'.
        args.push_back(option.option);
        args.push_back(value);
      }
      ExpectUsageError(args, option.named + " '" + value + "'", dir);
    }
  }
}

// The ends themselves are accepted: 0 and 10 for quality, 8000 and 192000 for rate, 0 and 100 for
// volume. Also, 7.5 shows that quality takes fractions, and 0048000 that leading zeros are allowed
// and do not mean octal.
TEST(CliUsage, NumbersAtTheEdgesOfTheirRangesAreTaken) {
  TempDirectory dir;
  struct Case {
    std::vector<std::string> options;
    std::string output;
  };
  // Every case has its own output name, so a file from an earlier case cannot satisfy the
  // existence check.
  const std::vector<Case> cases = {
      {{"--quality", "0"}, "q0.mp3"}, {{"--quality", "10"}, "q10.ogg"}, {{"--quality", "7.5"}, "q.opus"},
      {{"--rate", "8000"}, "r.wav"},  {{"--rate", "192000"}, "r.flac"}, {{"--volume", "0"}, "v0.wav"},
      {{"--volume", "100"}, "v.wav"}, {{"--rate", "0048000"}, "z.wav"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"line", "c", "-q", "-o", (dir / c.output).string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << Shown(args) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / c.output)) << Shown(args);
  }
}

TEST(CliUsage, EveryCommandsUsageErrorsExitTwoInOwnWords) {
  TempDirectory dir;
  const std::string tun = dir.write("five.tun", FiveSongs()).string();
  const std::string wav = (dir / "a.wav").string();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Each `says` is a fragment to be found anywhere in the message. An option typed in its short
  // form is mostly expected under its long name: "-o" without a value gives "--output needs a
  // value", and "-t" "aac" gives "--type 'aac'".
  const std::vector<Case> cases = {
      {{}, "no command given"},
      {{"bogus"}, "unknown command 'bogus'"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"help", "bogus"}, "no command 'bogus'"},
      // info
      {{"info"}, "info needs a FILE"},
      {{"info", "--frobnicate", tun}, "unknown option '--frobnicate'"},
      {{"info", "--engine", "game", tun}, "--engine 'game': must be zzt"},
      {{"info", "-q", "-v", tun}, "--quiet and --verbose cannot be given together"},
      // render
      {{"render"}, "render needs a FILE"},
      {{"render", tun}, "render needs -o OUTPUT"},
      {{"render", tun, "-o"}, "--output needs a value"},
      {{"render", tun, tun, "-o", wav}, "2 collections were given"},
      {{"render", tun, "-o", wav, "--translator", "nobody"},
       "--translator 'nobody': must be jukebox, notedesk or studio"},
      {{"render", tun, "-o", wav, "--engine", "zzt", "--translator", "studio"}, "cannot be given together"},
      {{"render", tun, "-o", wav, "-t", "aac"}, "--type 'aac': must be wav, flac, ogg, opus, mp3 or mid"},
      {{"render", tun, "-o", "-"}, "standard output needs a type"},
      {{"render", tun, "-o", (dir / "a.xyz").string()}, "a.xyz: unknown sound format"},
      {{"render", tun, "--split", "-o", wav}, "--split needs {n} or {title}"},
      {{"render", tun, "--split", "-o", "-"}, "--split writes files"},
      {{"render", tun, "--split", "-s", "1", "-s", "1", "-o", (dir / "{n}.wav").string()}, "song 1 is asked for twice"},
      {{"render", tun, "-s", "3-1", "-o", wav}, "-s '3-1': the range 3-1 runs downwards"},
      {{"render", tun, "-s", "1-200000", "-o", wav}, "more than 100000 songs"},
      {{"render", tun, "-o", (dir / "a.flac").string(), "--quality", "5"}, "--quality is for ogg, opus and mp3"},
      {{"render", tun, "-o", (dir / "a.opus").string(), "--rate", "44100"}, "--rate 44100: Opus is encoded at"},
      {{"render", tun, "-o", (dir / "a.mid").string(), "--quality", "5"}, "--quality is for sound files"},
      {{"render", tun, "-o", (dir / "a.mid").string(), "--rate", "44100"}, "--rate is for sound files"},
      {{"render", tun, "-o", (dir / "a.mid").string(), "--volume", "50"}, "--volume is for sound files"},
      // line
      {{"line"}, "line needs a MUSIC line"},
      {{"line", "-cde"}, "goes after --: melotar line -- -cde"},
      {{"line", "--", "-cde", "-o", wav}, "unexpected argument '-o' after -- (options go before --, as in"},
      {{"line", "-o", wav, "--", "-cde", "efg"}, "unexpected argument 'efg' after --"},
      {{"line", "cde", "-o", (dir / "a.mid").string(), "--volume", "50"}, "--volume is for sound files"},
      {{"line", "cde", "-o", (dir / "a.mid").string(), "--rate", "8000"}, "--rate is for sound files"},
      {{"line", "cde", "-o", (dir / "a.aac").string()}, "a.aac: unknown sound format"},
      {{"line", "cde", "--rate"}, "--rate needs a value"},
      // extract
      {{"extract"}, "extract needs a WORLD"},
      {{"extract", "w.zzt", "--min-length", "many"}, "--min-length 'many': must be a whole number from 0 to"},
      {{"extract", "w.zzt", "-j"}, "--jobs needs a value"},
      {{"extract", "w.zzt", "-d"}, "--directory needs a value"},
  };
  for (const Case& c : cases) ExpectUsageError(c.args, c.says, dir);
}

// SongSelection is called directly here, without a command line; the end of the test then checks
// the same kind of list through render.
TEST(CliUsage, SongListsAndRanges) {
  struct Case {
    std::vector<std::string> values;
    std::vector<std::int32_t> songs;
  };
  // Order and repeats are kept, across several values too: "7" and "2-3" give 7, 2, 3, and "5,5"
  // gives 5 twice. Refusing repeats is expected only with --split, in the test above. The last
  // range ends at the largest 32-bit signed number, where a 32-bit counter stepping past the end
  // would overflow.
  const std::vector<Case> taken = {
      {{"1-3,7"}, {1, 2, 3, 7}},
      {{"7", "2-3"}, {7, 2, 3}},
      {{"5,5"}, {5, 5}},
      {{"4-4"}, {4}},
      {{"2147483646-2147483647"}, {2147483646, 2147483647}},
  };
  for (const Case& c : taken) EXPECT_EQ(melotar::SongSelection(c.values), c.songs) << c.values.front();
  // Two of these lie just past a limit: 2147483648 is one more than std::int32_t holds, and
  // "1-100001" asks for one song more than the 100000 allowed.
  for (const std::string refused :
       {"", ",", "1,", ",1", "0", "-3", "3-", "1-2-3", "a-b", "3-1", "2147483648", "1-100001", "1.5"}) {
    EXPECT_THROW(melotar::SongSelection({refused}), melotar::UsageError) << refused;
  }

  // The songs render in the order the list gives them.
  TempDirectory dir;
  const std::string tun = dir.write("five.tun", FiveSongs()).string();
  const CliRun run = RunCli({"render", tun, "-v", "-s", "1-3,5", "-o", (dir / "a.wav").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // With -v, a line per song comes before the summary, so the start of the output shows the order.
  // Song 4 is absent, and 1-3 plus 5 makes the 4 songs counted below.
  EXPECT_EQ(run.out.rfind("song 1\nsong 2\nsong 3\nsong 5\nWrote ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(": 4 songs, "), std::string::npos) << run.out;
}

// Help is reached in three ways, --help, -h and "help line", and all must give the same layout
// with status 0.
TEST(CliUsage, HelpOfEveryCommandHasTheOneLayout) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                                    {"info", "--help"},
                                                                                    {"render", "-h"},
                                                                                    {"line", "--help"},
                                                                                    {"extract", "--help"},
                                                                                    {"help", "line"}}) {
    SCOPED_TRACE(Shown(args));
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Usage: melotar ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n\nOptions:\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  -h, --help "), std::string::npos) << run.out;
    // The six spaces are as wide as "  -h, ", so long names line up whether or not an option has a
    // short form.
    EXPECT_NE(run.out.find("\n      --version "), std::string::npos) << run.out;
    std::size_t longest = 0;
    for (std::size_t at = 0, end = 0; at < run.out.size(); at = end + 1) {
      end = run.out.find('\n', at);
      // The length leaves out the newline and counts bytes, so a character of several bytes in
      // UTF-8 weighs more than the one column it takes.
      longest = std::max(longest, end - at);
    }
    EXPECT_LE(longest, 79u) << run.out;
    // The option list must also be free of the library's type labels, such as INT and TEXT.
    ExpectOwnWords(run.out);
  }
}

}  // namespace
}  // namespace melotar::testing
