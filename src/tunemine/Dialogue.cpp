/*
 * Runs the program's conversation and the conversion it leads to. RunTunemine is the way in: it
 * calls runDialogue, which writes the introduction, gathers the answers and hands them to convert.
 * A value given beforehand is shown in place of its question. Failures in the conversion travel as
 * exceptions back to RunTunemine, which turns them into a message and an exit status. The length
 * question relies on rows that Console counts from the clear in writeIntroduction, so the
 * introduction has to come first.
 */
#include "tunemine/Dialogue.h"

#include <charconv>
#include <exception>
#include <new>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "common/VisibleText.h"
#include "music/Extractor.h"
#include "tunemine/ErrorRoutine.h"
#include "tunemine/TunFile.h"

namespace melotar {

namespace {

constexpr int kBannerForeground = 15;
constexpr int kBannerBackground = 1;
constexpr int kTextColour = 7;
// Bright yellow on a colour terminal: 14 is 8 + 6, so ansiForeground gives 90 + 3 = 93.
constexpr int kQuestionColour = 14;

constexpr std::string_view kBanner = "Melotar Ripper v2.10 - music from ZZT worlds, by the Melotar developers";
constexpr std::string_view kIntroduction[] = {
    "This program extracts music from ZZT world files, writing to a single TUN file",
    "containing one or more songs, playable with the Melotar Player. ",
    "The search will attempt to detect and extract full songs, and distinguish ",
    "between full songs and sound effects.",
};
constexpr std::string_view kWorldQuestion = "ZZT world to extract from (Enter to cancel)? ";
constexpr std::string_view kOutputQuestion = "Output .TUN file to extract to? ";
constexpr std::string_view kSetNameQuestion = "Song set name / world name? ";
constexpr std::string_view kLengthHeading = "Minimum line length?";
constexpr std::string_view kLengthExplanation[] = {
    "This program will only extract lines of music that are longer than the minimum",
    "line length. This is useful for skipping over short sound effects that should",
    "not be included in the song file. Press enter to set it to the default of 6.",
};
constexpr std::string_view kLengthQuestion = "Minimum line length? ";
constexpr std::string_view kRedo = "Redo from start";

// A comma ends a value, as a NUL byte would end a file name: such an answer
// is asked again rather than cut short ("Redo from start"). Kept from the
// program's design, also for the set name, where a comma would be harmless.
// Pinned by TunemineDialogue.AnswersWithACommaAreAskedAgain.
bool refusedAnswer(const std::string& answer) {
  // The length is passed explicitly; read as a C string, the literal would end at its NUL and only
  // the comma would be looked for.
  return answer.find_first_of(std::string_view(",\0", 2)) != std::string::npos;
}

// The end of input becomes an empty answer, which both asking loops accept, so piped input that
// runs out ends them instead of repeating the question for ever.
std::string readAnswer(Console& console) { return std::string(trimBlanks(console.readLine().value_or(std::string()))); }

// A question answered with one line; an answer with a comma is asked again.
std::string askText(Console& console, std::string_view question) {
  for (;;) {
    console.write(question);
    std::string answer = readAnswer(console);
    if (!refusedAnswer(answer)) return answer;
    console.writeLine(kRedo);
  }
}

// Leaves the question colour set, because the length question is the next text written after it.
void writeLengthExplanation(Console& console) {
  console.setForeground(kTextColour);
  for (auto line : kLengthExplanation) console.writeLine(line);
  console.setForeground(kQuestionColour);
}

// The length question stands on the question row; a refused answer is asked
// again there. An answer long enough to wrap ran over the explanation below:
// those rows are cleared and the explanation written again, so it stays in
// place.
std::int32_t askMinimumLength(Console& console, int questionRow) {
  for (;;) {
    console.placeCursor(questionRow, 1);
    console.write(kLengthQuestion);
    console.eraseToLineEnd();
    const std::string answer = readAnswer(console);
    // Zero stands for the default, so Enter and a typed 0 have the same effect; the caller puts
    // the real number in.
    if (answer.empty()) return 0;
    if (!refusedAnswer(answer)) {
      if (const auto number = ParseWholeNumber(answer)) return *number;
    }
    // The cursor now stands one row below the end of the answer. With the question on row 11 of an
    // 80 column terminal, 70 typed characters follow the question's 21, wrap once and leave the
    // cursor on row 13, so row 12 needs repair. A short answer gives 11 here and nothing is
    // redrawn.
    const int lastEchoRow = console.cursorRow() - 1;
    if (console.isTerminal() && lastEchoRow > questionRow) {
      for (int row = questionRow + 1; row <= lastEchoRow; ++row) {
        console.placeCursor(row, 1);
        console.eraseToLineEnd();
      }
      console.placeCursor(questionRow + 1, 1);
      writeLengthExplanation(console);
    }
  }
}

// The question with its given answer, as if it had been typed; its control
// bytes shown as stand-ins, so an argument cannot act on the terminal.
std::string showGiven(Console& console, std::string_view question, const std::string& answer) {
  console.write(question);
  console.writeLine(VisibleText(answer));
  return answer;
}

// An empty text that was given still counts as an answer: an empty world cancels just as Enter
// does.
std::string askOrShow(Console& console, std::string_view question, const std::optional<std::string>& given) {
  return given ? showGiven(console, question, *given) : askText(console, question);
}

void writeIntroduction(Console& console) {
  console.clearScreen();
  console.setColours(kBannerForeground, kBannerBackground);
  console.write(kBanner);
  // The background is black again before the banner's row ends, so the blue stays behind the
  // banner's own text.
  console.setColours(kTextColour, 0);
  console.writeLine();
  console.writeLine();
  for (auto line : kIntroduction) console.writeLine(line);
  console.writeLine();
}

struct Answers {
  std::string world;
  std::string output;
  std::string setName;
  std::int32_t minimumLineLength = kDefaultMinimumLineLength;
};

// Follows the rule of the asked question: a given 0 means the default and is shown as 6.
std::int32_t showGivenLength(Console& console, std::int32_t length) {
  if (length == 0) length = kDefaultMinimumLineLength;
  console.setForeground(kQuestionColour);
  console.writeLine(std::string(kLengthQuestion) + std::to_string(length));
  return length;
}

std::int32_t askLengthWithExplanation(Console& console) {
  console.setForeground(kQuestionColour);
  // The heading's row, which the question later overwrites. On an 80 column terminal, with no
  // earlier answer wrapping, this is row 11; the explanation takes rows 12 to 14 and continueRow
  // is 15.
  const int questionRow = console.cursorRow();
  console.writeLine(kLengthHeading);
  writeLengthExplanation(console);
  const int continueRow = console.cursorRow();
  std::int32_t length = askMinimumLength(console, questionRow);
  // Shows the default as if it had been typed. Plain output cannot go back to the question, so
  // there it becomes one more line, which the placeCursor below ends.
  if (length == 0) {
    length = kDefaultMinimumLineLength;
    console.placeCursor(questionRow, 1);
    console.write(std::string(kLengthQuestion) + std::to_string(length));
    console.eraseToLineEnd();
  }
  console.placeCursor(continueRow, 1);
  return length;
}

int convert(Console& console, const Answers& answers, const TunemineEnvironment& environment) {
  console.setForeground(kTextColour);
  console.writeLine();
  console.writeLine("Maximum song line proximity is set to " + std::to_string(kSongLineProximity) + ".");
  console.writeLine("Now converting, please wait...");
  console.writeLine();
  const int progressRow = console.cursorRow();

  // The world is opened before the output, because TunFile needs its identity to refuse an output
  // name that leads to the world itself.
  WorldFile world(answers.world);
  TunFile tun(answers.output, world);
  ExtractionSettings settings;
  settings.title = answers.setName;
  std::tie(settings.dateText, settings.timeText) = environment.dateAndTime();
  settings.minimumLineLength = answers.minimumLineLength;
  settings.songLineProximity = kSongLineProximity;
  ProgressLine progress(console, progressRow, world.sizeBytes(), environment.steadyClock);
  const ExtractionResult result = ExtractMusic(world, tun, settings, &progress);
  // The file is put in place before the end state is drawn. If closing fails, the exception skips
  // both finish and the closing words, so "Complete." is not written for a file that was not.
  tun.close();
  progress.finish({result.virtualLines, result.bytesRead, result.songsFound});

  console.setForeground(kTextColour);
  console.writeLine();
  console.writeLine("Complete.");
  console.writeLine("Thanks for using the Melotar Ripper!");
  console.writeLine();
  return kTunemineDone;
}

int runDialogue(Console& console, const TunemineEnvironment& environment, const GivenAnswers& given) {
  writeIntroduction(console);
  console.setForeground(kQuestionColour);
  Answers answers;
  answers.world = askOrShow(console, kWorldQuestion, given.world);
  if (answers.world.empty()) {
    console.writeLine();
    console.writeLine("Aborting operation.");
    return kTunemineDone;
  }
  // Checked before the remaining questions, so a mistyped world name costs the user no further
  // answers.
  if (!WorldFileExists(answers.world)) {
    console.writeLine();
    console.writeLine("Error: File not found.");
    return kTunemineFailed;
  }
  answers.output = askOrShow(console, kOutputQuestion, given.output);
  answers.setName = askOrShow(console, kSetNameQuestion, given.setName);
  answers.minimumLineLength =
      given.minimumLineLength ? showGivenLength(console, *given.minimumLineLength) : askLengthWithExplanation(console);
  return convert(console, answers, environment);
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view answer) {
  const bool plus = !answer.empty() && answer.front() == '+';
  // std::from_chars takes a minus sign but no plus, so the plus is removed here. The test below
  // then refuses "+-5", which would otherwise read as -5.
  if (plus) answer.remove_prefix(1);
  if (answer.empty() || (plus && answer.front() == '-')) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
  // The whole text must be used up: "12a" stops early and 3000000000 does not fit 32 bits, so both
  // are refused. Blanks are refused too, which is why callers trim first.
  if (error != std::errc() || end != answer.data() + answer.size()) return std::nullopt;
  return value;
}

int RunTunemine(Console& console, const TunemineEnvironment& environment, const GivenAnswers& given) {
  // Stays at failed unless runDialogue returns, so the handlers below need only report.
  int status = kTunemineFailed;
  try {
    status = runDialogue(console, environment, given);
  } catch (const RunTimeError& error) {
    ReportTunemineError(console, error.number());
  } catch (const std::exception&) {
    ReportTunemineError(console, kInternalErrorNumber);
  }
  console.flush();
  return status;
}

}  // namespace melotar
