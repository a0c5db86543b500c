/*
 * Checks command-line handling in two stages: words are parsed into an action, operands and a
 * refusal text, and that result is then answered with output and a status. The first test compares
 * all three parsed parts for each word list. The second mostly fills in the parsed result by hand,
 * so the answering stage is tested apart from the parser, and string streams stand in for the two
 * output channels.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "common/ProgramArguments.h"
#include "common/Version.h"

namespace melotar {
namespace {

// Puts a program name in front, as argv[0], so the cases list only what a user would type. The
// vector is taken by value, which leaves the case's own words unchanged for the trace. No null
// pointer closes the array, so the count alone bounds it.
ProgramArguments parse(std::vector<const char*> words, std::size_t maxOperands) {
  words.insert(words.begin(), "program");
  return ParseProgramArguments(static_cast<int>(words.size()), words.data(), maxOperands);
}

TEST(ProgramArguments, OptionsAndOperands) {
  struct Case {
    std::vector<const char*> words;
    std::size_t maxOperands;
    ArgumentsAction action;
    std::vector<std::string> operands;
    std::string refusal;
  };
  // Words are taken from left to right and the first deciding one wins: "--version" before
  // "--bogus" shows the version, while "--bogus" before "--help" is refused. Operands accepted up
  // to that point are kept, as "a" is when "b" exceeds a limit of 1.
  const Case cases[] = {
      {{}, 1, ArgumentsAction::Run, {}, ""},
      {{"songs"}, 1, ArgumentsAction::Run, {"songs"}, ""},
      {{"a", "b", "c", "d"}, 4, ArgumentsAction::Run, {"a", "b", "c", "d"}, ""},
      {{"--help"}, 1, ArgumentsAction::ShowHelp, {}, ""},
      {{"-h"}, 1, ArgumentsAction::ShowHelp, {}, ""},
      {{"x", "--version", "--bogus"}, 1, ArgumentsAction::ShowVersion, {"x"}, ""},
      {{"--bogus", "--help"}, 1, ArgumentsAction::Refuse, {}, "unknown option '--bogus'"},
      {{"-x"}, 1, ArgumentsAction::Refuse, {}, "unknown option '-x'"},
      {{"--help=me"}, 1, ArgumentsAction::Refuse, {}, "unknown option '--help=me'"},
      {{"a", "b"}, 1, ArgumentsAction::Refuse, {"a"}, "too many arguments, from 'b' on"},
      // A lone "-" is a name; after "--" so is everything.
      {{"-"}, 1, ArgumentsAction::Run, {"-"}, ""},
      {{"--", "--help", "-x"}, 2, ArgumentsAction::Run, {"--help", "-x"}, ""},
      {{"--", "a", "b"}, 1, ArgumentsAction::Refuse, {"a"}, "too many arguments, from 'b' on"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const char* word : c.words) words += std::string(word) + " ";
    SCOPED_TRACE(words);
    const ProgramArguments parsed = parse(c.words, c.maxOperands);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.operands, c.operands);
    EXPECT_EQ(parsed.refusal, c.refusal);
  }
}

TEST(ProgramArguments, AnswersHelpVersionAndRefusal) {
  const ProgramHelp help{"jukebox", "[DIR | FILE.TUN]", "Plays collections.\n"};
  struct Case {
    ArgumentsAction action;
    int status;
    std::string out;
    std::string err;
  };
  // A status of -1 means that nothing was answered and the program should go on. Answers go to out
  // with status 0, a refusal goes to err with kExitUsage, and the other stream stays empty.
  const Case cases[] = {
      {ArgumentsAction::Run, -1, "", ""},
      {ArgumentsAction::ShowVersion, 0, "jukebox " + std::string(kMelotarVersion) + "\n" + kLicenceLine + "\n", ""},
      {ArgumentsAction::Refuse, kExitUsage, "", "jukebox: unknown option '-q' (see jukebox --help)\n"},
  };
  for (const Case& c : cases) {
    ProgramArguments arguments;
    arguments.action = c.action;
    if (c.action == ArgumentsAction::Refuse) arguments.refusal = "unknown option '-q'";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(AnswerProgramArguments(arguments, help, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  // An option made of escape sequences is quoted with visible stand-ins.
  ProgramArguments hostile = ParseProgramArguments(2, std::array<const char*, 2>{"jukebox", "-\x1b]2;X\a"}.data(), 1);
  std::ostringstream none;
  std::ostringstream refused;
  // ESC shows as ^[ and BEL as ^G, so the terminal never receives the raw control bytes.
  EXPECT_EQ(AnswerProgramArguments(hostile, help, none, refused), kExitUsage);
  EXPECT_EQ(refused.str(), "jukebox: unknown option '-^[]2;X^G' (see jukebox --help)\n");
  ProgramArguments helpArguments;
  helpArguments.action = ArgumentsAction::ShowHelp;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(AnswerProgramArguments(helpArguments, help, out, err), 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the wording of the options list free.
  EXPECT_EQ(out.str().rfind("Usage: jukebox [DIR | FILE.TUN]\n\nPlays collections.\n\nOptions:\n  -h, --help", 0), 0u)
      << out.str();
  EXPECT_NE(out.str().find("--version"), std::string::npos);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace melotar
