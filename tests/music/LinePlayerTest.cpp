#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AsciiText.h"
#include "music/LinePlayer.h"
#include "music/SongData.h"
#include "platform/TextFile.h"
#include "support/RecordingToneOutput.h"
#include "support/TempDirectory.h"

namespace melotar::notedesk {
namespace {

using melotar::testing::MusicCall;
using melotar::testing::RecordingToneOutput;
using melotar::testing::ToneCall;

// Strikes and tone output calls in one log, in the order they happened:
// "MF L38 O3c", "tone 175", "[c]" (a strike), "[]" (a strike with empty text).
class LoggingStriker : public NoteStriker {
 public:
  explicit LoggingStriker(const RecordingToneOutput& tones) : tones_(tones) {}
  void strike(std::string_view value) override { strikes_.push_back({tones_.callCount(), std::string(value)}); }

  std::vector<std::string> log() const {
    std::vector<std::string> out;
    const auto calls = tones_.calls();
    std::size_t nextStrike = 0;
    for (std::size_t i = 0; i <= calls.size(); ++i) {
      while (nextStrike < strikes_.size() && strikes_[nextStrike].callsBefore == i) {
        out.push_back("[" + strikes_[nextStrike].value + "]");
        ++nextStrike;
      }
      if (i == calls.size()) break;
      if (const auto* music = std::get_if<MusicCall>(&calls[i])) {
        out.push_back(music->text);
      } else {
        const auto& tone = std::get<ToneCall>(calls[i]);
        EXPECT_FLOAT_EQ(tone.durationClockTicks, 0.09f);
        out.push_back("tone " + std::to_string(tone.frequencyHz));
      }
    }
    return out;
  }

 private:
  struct Strike {
    std::size_t callsBefore;
    std::string value;
  };
  const RecordingToneOutput& tones_;
  std::vector<Strike> strikes_;
};

std::vector<std::string> played(std::string_view line) {
  RecordingToneOutput tones;
  LoggingStriker striker(tones);
  PlayMusicLine(line, tones, striker);
  return striker.log();
}

struct LineCase {
  std::string line;
  std::vector<std::string> log;
};

class PlayMusicLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PlayMusicLineTest, HandsOverStringsTonesAndStrikesInOrder) {
  EXPECT_EQ(played(GetParam().line), GetParam().log) << "line: " << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlayMusicLineTest,
    ::testing::Values(
        LineCase{"cde", {"MF L38 O3c", "[c]", "MF L38 O3d", "[d]", "MF L38 O3e", "[e]"}},
        LineCase{"qc.c", {"MF L5 O3c", "[c]", "MF L3 O3c", "[c]"}},
        LineCase{"c#d!b#c!",
                 {"MF L38 O3c#", "[c#]", "MF L38 O3", "[]", "MF L38 O3d-", "[d-]", "MF L38 O3", "[]", "MF L38 O3b",
                  "[b]", "MF L38 O3", "[]", "MF L38 O3c", "[c]", "MF L38 O3", "[]"}},
        LineCase{"+d++++d-d", {"MF L38 O4d", "[d]", "MF L38 O5d", "[d]", "MF L38 O4d", "[d]"}},
        // "<" and ">" already in the line step like "-" and "+"; octave 1 is the floor.
        LineCase{"<<<<c>e", {"MF L38 O1c", "[c]", "MF L38 O2e", "[e]"}}, LineCase{"x", {"MF L38 O3p38", "[p38]"}},
        LineCase{"0", {"[0]", "tone 175", "tone 175", "tone 100", "tone 40", "MF p 54", "MF L38 O3", "[]"}},
        LineCase{"i3c", {"MF L24 O3c", "[c]"}}, LineCase{"tc", {"MF L39 O3c", "[c]"}},
        // A dot or triplet after t leaves length 39 unchanged.
        LineCase{"t.3c", {"MF L39 O3c", "[c]"}},
        // Dots and triplets last until the next length symbol.
        LineCase{"i.cc3cqc", {"MF L6 O3c", "[c]", "MF L6 O3c", "[c]", "MF L24 O3c", "[c]", "MF L5 O3c", "[c]"}},
        LineCase{"ysihw.c", {"MF L1 O3c", "[c]"}},
        LineCase{"CDE", {"MF L38 O3c", "[c]", "MF L38 O3d", "[d]", "MF L38 O3e", "[e]"}},
        // Octave steps left over at the end give one more pass with no symbol.
        LineCase{"c+", {"MF L38 O3c", "[c]", "MF L38 O4", "[]"}},
        LineCase{"cq", {"MF L38 O3c", "[c]", "MF L5 O3", "[]"}},
        // A sharp after a rest is a symbol of its own that sounds nothing.
        LineCase{"x#", {"MF L38 O3p38", "[p38]", "MF L38 O3", "[]"}}, LineCase{"z", {"MF L38 O3", "[]"}},
        // The drum rest follows the current length: 1 / 0.7 rounds to 1.
        LineCase{"w9c",
                 {"[9]", "tone 150", "tone 145", "tone 140", "tone 135", "tone 130", "tone 125", "tone 115", "tone 100",
                  "tone 80", "tone 50", "MF p 1", "MF L1 O3c", "[c]"}},
        // A drum rest above 64 (length 64 gives 91) would be refused: silent, and the line goes on.
        LineCase{"y2c",
                 {"[2]", "tone 1000", "tone 1200", "tone 1200", "tone 1400", "tone 1100", "tone 1100", "tone 1300",
                  "tone 500", "MF L64 O3c", "[c]"}},
        LineCase{"", {}}));

TEST(DrumRestNumberTest, RoundsLengthOverSevenTenths) {
  const std::vector<std::pair<int, int>> cases{{1, 1},   {2, 3},   {3, 4},   {5, 7},   {6, 9},   {11, 16},
                                               {12, 17}, {15, 21}, {21, 30}, {24, 34}, {26, 37}, {38, 54},
                                               {39, 56}, {43, 61}, {48, 69}, {64, 91}};
  for (const auto& [length, rest] : cases) EXPECT_EQ(DrumRestNumber(length), rest) << "length " << length;
}

TEST(PlayMusicLineDrumsTest, EveryDrumStrikesItsDigitBeforeItsTones) {
  const std::vector<std::pair<char, std::size_t>> drums{{'0', 4},  {'1', 8},  {'2', 8},  {'4', 10}, {'5', 10},
                                                        {'6', 10}, {'7', 10}, {'8', 10}, {'9', 10}};
  for (const auto& [digit, toneCount] : drums) {
    const auto log = played(std::string(1, digit));
    ASSERT_EQ(log.size(), toneCount + 4) << "drum " << digit;
    EXPECT_EQ(log.front(), std::string("[") + digit + "]");
    EXPECT_EQ(log[toneCount + 1], "MF p 54") << "drum " << digit;
  }
}

// Lines played whole as notedesk plays a song's lines (trimmed), and song 1
// of a file as the command line plays it, every line read and played in
// pieces of `pieceBytes`.
std::vector<std::string> playedWhole(const std::vector<std::string>& lines) {
  RecordingToneOutput tones;
  LoggingStriker striker(tones);
  for (const std::string& line : lines) PlayMusicLine(trimBlanks(line), tones, striker);
  return striker.log();
}

std::vector<std::string> playedInPieces(const std::string& path, std::size_t pieceBytes) {
  RecordingToneOutput tones;
  LoggingStriker striker(tones);
  MusicLinePlayer player(tones, striker);
  FileBytes file(path);
  ForEachSongLineInPieces(
      file, 1, [&](std::string_view piece) { player.feed(piece); }, [&] { player.finish(); }, pieceBytes);
  return striker.log();
}

TEST(MusicLinePlayerTest, LinesPlayedInPiecesPlayAsWholeLines) {
  // Pieces of a few bytes put every symbol and blank next to an edge; the
  // larger ones cross a line longer than a piece. bench/ plays lines of
  // megabytes.
  const std::vector<std::size_t> everyPieceSize{1, 2, 3, 7, 4096, kSongLinePieceBytes};
  struct Case {
    std::string name;
    std::vector<std::string> body;  // the lines after "; $SONG 1"
    std::size_t played;             // how many of them are the song's
    std::vector<std::size_t> pieceSizes;
  };
  const std::string dense = "c#d!e.3f+g-x1y.3+-+-ab#c!s..q3i";
  std::string longLine;
  for (int i = 0; i < 150; ++i) longLine += dense;  // 4 650 bytes, across many piece edges
  const std::vector<Case> cases{
      {"plain", {"cde", "qc.c", "c#d!b#c!"}, 3, everyPieceSize},
      // Blanks around a line are trimmed; blanks inside it are symbols that pass.
      {"blanks", {"   cde", "c   ", "  c  d  ", "c0     ", "q   ", "      ", ""}, 7, everyPieceSize},
      {"upper case", {"CDE", "  +D++++D-D  ", "Q.C3X"}, 3, everyPieceSize},
      // Markers in any case and with blanks around them end the song; a longer line does not.
      {"end marker", {"c", " ; $song endsX", "  ; $Song Ends  ", "d"}, 2, everyPieceSize},
      {"long",
       {longLine, "  " + longLine + "   ", std::string(5000, ' ') + "c" + std::string(5000, ' ') + "d"},
       3,
       everyPieceSize},
      // A line of blanks only, held back across many small pieces, and one
      // longer than the largest piece.
      {"blanks only", {std::string(300, ' '), "c"}, 2, everyPieceSize},
      {"long blanks only", {std::string(100000, ' '), "c"}, 2, {4096, kSongLinePieceBytes}},
  };
  const melotar::testing::TempDirectory dir("studio-pieces");
  for (const Case& c : cases) {
    std::string file = "; $TITLE Pieces\r\n; $SONG 1\r\n";
    for (const std::string& line : c.body) file += line + "\r\n";
    const std::string path = dir.write("pieces.tun", file).string();
    const auto whole = playedWhole({c.body.begin(), c.body.begin() + static_cast<long>(c.played)});
    ASSERT_FALSE(whole.empty()) << c.name;
    for (const std::size_t pieceBytes : c.pieceSizes) {
      EXPECT_EQ(playedInPieces(path, pieceBytes), whole) << c.name << ", pieces of " << pieceBytes;
    }
  }
}

}  // namespace
}  // namespace melotar::notedesk
