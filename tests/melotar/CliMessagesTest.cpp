// melotar's messages carry file names, world names and titles from files:
// every kind of message shows their control bytes as visible stand-ins, so a
// hostile name can neither retitle the terminal nor clear it. JSON keeps its
// own escapes.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "common/Cp437.h"
#include "support/TempDirectory.h"
#include "support/WorldWriter.h"

namespace melotar::testing {
namespace {

// ESC ] 2 ; ... BEL retitles a terminal, CR moves to the line start, the
// single byte 155 is the C1 control CSI.
const std::string kHostile = "x\x1b]2;PWNED\x07\r\x9b";
const std::string kHostileShown = "x^[]2;PWNED^G^MM-^[";

// The first byte that a terminal would obey, or npos: a control byte other
// than the line end, or a C1 control (one byte, or U+0080-U+009F in UTF-8).
std::size_t FirstRawControl(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return at;
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0 && byte >= 0x80 && byte <= 0x9F) return at;
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) return at;
    at += length == 0 ? 1 : length;
  }
  return std::string::npos;
}

std::string Collection(const std::string& title, int songs) {
  std::string text = TunText({"; Melotar File v1.0", "; $TITLE " + title, "; $SONGS BEGIN"});
  for (int song = 1; song <= songs; ++song) {
    text += TunText({"; $SONG " + std::to_string(song), "tc", "; $SONG ENDS"});
  }
  return text + TunText({"; $SONGS END", "; $EOF"});
}

TEST(CliMessages, ControlBytesOfOutsideTextAreShownAsStandIns) {
  TempDirectory dir;
  const std::string good = dir.write(kHostile + ".tun", Collection("Two " + kHostile, 2)).string();
  const std::string crowded = dir.write(kHostile + "many.tun", Collection("Many", 501)).string();
  const std::string empty = dir.write(kHostile + "empty.tun", "").string();
  const std::string missing = (dir / (kHostile + "missing.tun")).string();
  BoardSpec hall{"Hall " + kHostile, {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano" + kHostile + "\r#play cdefgab\r#end\r", std::nullopt});
  const std::string world =
      dir.write(kHostile + ".zzt", WorldWriter(WorldFormat::Zzt).write("W" + kHostile, {hall})).string();
  const std::string output = (dir / (kHostile + ".wav")).string();
  const std::string lineOutput = (dir / (kHostile + "line.wav")).string();
  const std::string tuns = (dir / "tuns").string();
  std::filesystem::create_directory(tuns);

  struct Case {
    std::string what;
    std::vector<std::string> args;
    bool shownOnStdout;  // where the name's stand-in appears; otherwise stderr
  };
  const std::vector<Case> cases = {
      {"info's text", {"info", good}, true},
      {"info of a world", {"info", world}, true},
      {"info error for a missing file", {"info", missing}, false},
      {"info error for an empty file", {"info", empty}, false},
      {"info warning", {"info", crowded}, false},
      {"render summary", {"render", good, "-o", output}, true},
      {"render error", {"render", missing, "-o", output}, false},
      {"line summary", {"line", "tcde", "-o", lineOutput}, true},
      {"extract summary and its line per world", {"extract", "-v", "-d", tuns, world}, true},
      {"extract error", {"extract", "-d", tuns, missing + ".zzt"}, false},
      {"unknown command", {kHostile}, false},
      {"help of no command", {"help", kHostile}, false},
      {"option value refused", {"render", good, "-o", output, "-t", kHostile}, false},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    const std::string& shown = c.shownOnStdout ? run.out : run.err;
    EXPECT_NE(shown.find(kHostileShown), std::string::npos) << c.what << ":\n" << run.out << run.err;
    EXPECT_EQ(FirstRawControl(run.out), std::string::npos) << c.what << ": " << run.out;
    EXPECT_EQ(FirstRawControl(run.err), std::string::npos) << c.what << ": " << run.err;
  }
}

TEST(CliMessages, TitlesFromFilesShowTheirCodePageGlyphs) {
  TempDirectory dir;
  const std::string good = dir.write("two.tun", Collection("Two\x1b\x07", 1)).string();
  const CliRun run = RunCli({"info", good});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Title:      Two" + cp437ToUtf8("\x1b\x07") + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(FirstRawControl(run.out), std::string::npos) << run.out;
}

TEST(CliMessages, JsonKeepsItsOwnEscapes) {
  TempDirectory dir;
  const std::string good = dir.write("x\x1b\x07.tun", Collection("Two", 1)).string();
  const CliRun run = RunCli({"info", "--json", good});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("x\\u001b\\u0007.tun\""), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("^["), std::string::npos) << run.out;
}

}  // namespace
}  // namespace melotar::testing
