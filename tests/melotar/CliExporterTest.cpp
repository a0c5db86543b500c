// melotar as a script author meets it: each case a command line, the exit
// status, and what stdout and stderr must (or must not) say; then the files
// the command leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CliTestSupport.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

// Builds a collection with songs numbered from 1 without gaps, each with the same body, so equal
// arguments give equal text. The last test of the table relies on that to compare the input with a
// fresh copy.
std::string Collection(int songs, const std::string& body = "qc") {
  std::string text = TunText({"; Melotar File v1.0", "; $TITLE Many", "; $SONGS BEGIN"});
  for (int song = 1; song <= songs; ++song) text += TunText({"; $SONG " + std::to_string(song), body, "; $SONG ENDS"});
  return text + TunText({"; $SONGS END", "; $EOF"});
}

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps CR LF and sound data as they are. A file that cannot be opened yields an
  // empty string, the same as an empty file, so callers see a mismatch and not an exception.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Empty fields do not all mean the same: an empty errHas or outHas demands silence on that stream,
// while an empty outLacks skips its check.
struct Case {
  std::string what;
  std::vector<std::string> args;
  int exitCode;
  std::string errHas;    // empty: stderr is empty
  std::string outHas;    // empty: stdout is empty
  std::string outLacks;  // a fragment stdout must not hold
};

TEST(CliExporter, CommandLinesTellWhatWentWrongAndWhereToLook) {
  TempDirectory dir;
  const std::string few = dir.write("few.tun", Collection(2)).string();
  // 501 songs is one more than the 500 that jukebox's translator reaches, so the last song tells
  // the two translators apart.
  const std::string many = dir.write("many.tun", Collection(501)).string();
  // Several rows share this output, and their order counts. The rows before the studio render must
  // fail without writing, as it has no -f and needs the name free. The jukebox row after it passes
  // -f, so the existing file cannot be what stops it.
  const std::string out = (dir / "out.wav").string();
  // Status 2 marks a command line that is wrong in itself, 1 work that failed, such as a missing
  // file or song. The numbers are spelled out because scripts test them.
  const std::vector<Case> cases = {
      {"help alone is the main help", {"help"}, 0, "", "Usage: melotar COMMAND [OPTIONS]", "Usage: melotar help"},
      {"help of a command", {"help", "render"}, 0, "", "Usage: melotar render", ""},
      {"info -q prints nothing", {"info", "-q", few}, 0, "", "", ""},
      {"info -q still fails", {"info", "-q", (dir / "none.tun").string()}, 1, "file not found", "", ""},
      {"a song that is not a number",
       {"render", few, "-o", out, "-s", "abc"},
       2,
       "-s 'abc': song numbers are whole numbers from 1 to",
       "",
       ""},
      {"a song below 1",
       {"render", few, "-o", out, "-s", "0"},
       2,
       "-s '0': song numbers are whole numbers from 1",
       "",
       ""},
      {"a rate that is no number",
       {"line", "cde", "-o", out, "--rate", "fast"},
       2,
       "--rate 'fast': must be a whole number from 8000 to 192000 (see melotar line --help)",
       "",
       ""},
      {"usage errors name the command's help", {"render", few}, 2, "(see melotar render --help)", "", ""},
      {"a line that looks like options", {"line", "-cde"}, 2, "goes after --: melotar line -- -cde", "", ""},
      {"song 501 through notedesk's translator",
       {"render", many, "-o", out, "-s", "501", "--translator", "studio"},
       0,
       "",
       "Wrote",
       ""},
      {"song 501 through jukebox's, which stops at 500",
       {"render", many, "-o", out, "-f", "-s", "501"},
       1,
       "there is no song 501",
       "",
       ""},
      {"extract into a file", {"extract", "w.zzt", "-d", few}, 1, "few.tun: is not a directory", "", ""},
      {"extract into nothing",
       {"extract", "w.zzt", "-d", (dir / "none").string()},
       1,
       "none: no such directory",
       "",
       ""},
      {"render onto its own input",
       {"render", few, "-t", "wav", "-o", few, "-f"},
       1,
       "few.tun: is the input file itself",
       "",
       ""},
      {"a quality for a lossless type",
       {"line", "cde", "-o", (dir / "q.flac").string(), "--quality", "5"},
       2,
       "--quality is for ogg, opus and mp3",
       "",
       ""},
      {"a quality out of range",
       {"line", "cde", "-o", (dir / "q.ogg").string(), "--quality", "11"},
       2,
       "--quality '11': must be a number from 0 to 10",
       "",
       ""},
      {"a rate Opus has not",
       {"line", "cde", "-o", (dir / "r.opus").string(), "--rate", "44100"},
       2,
       "Opus is encoded at 8000, 12000, 16000, 24000 or 48000 Hz",
       "",
       ""},
      {"a folder that is missing",
       {"line", "cde", "-o", (dir / "none" / "x.ogg").string()},
       1,
       "x.ogg: path not found",
       "",
       ""},
      {"--split to standard output",
       {"render", few, "--split", "-t", "ogg", "-o", "-"},
       2,
       "--split writes files",
       "",
       ""},
      {"--split without a song's name",
       {"render", few, "--split", "-o", (dir / "all.ogg").string()},
       2,
       "needs {n} or {title}",
       "",
       ""},
  };
  for (const Case& c : cases) {
    // Adds the row's description to each failure reported in this pass of the loop.
    SCOPED_TRACE(c.what);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.errHas.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
      // One newline in all means that the expected fragment stands in a single-line report.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    if (c.outHas.empty()) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
    }
    if (!c.outLacks.empty()) {
      EXPECT_EQ(run.out.find(c.outLacks), std::string::npos) << run.out;
    }
  }
  // One row names this file as both input and output with -f. Comparing the contents shows that
  // the refusal came before anything was written to it.
  EXPECT_EQ(ReadAll(few), Collection(2)) << "the input is untouched";
}

// A song or line without notes still makes a file each player opens: FLAC
// and MP3 start their stream with the first samples, so an empty sound must
// not leave an empty file.
TEST(CliExporter, AnEmptyRenderIsAFileOfItsTypeNotZeroBytes) {
  TempDirectory dir;
  // Ogg and Opus files share the OggS container, so their first four bytes are the same. MP3 is
  // checked apart, because it can begin in two ways.
  const struct {
    std::string name;
    std::string magic;
  } types[] = {{"z.wav", "RIFF"}, {"z.flac", "fLaC"}, {"z.ogg", "OggS"}, {"z.opus", "OggS"}, {"z.mid", "MThd"}};
  for (const auto& type : types) {
    const CliRun run = RunCli({"line", "z", "-o", (dir / type.name).string()});
    EXPECT_EQ(run.exitCode, 0) << type.name << run.err;
    // On a zero-byte file substr(0, 4) gives an empty string and does not throw, so such a file is
    // reported as a mismatch with its name.
    EXPECT_EQ(ReadAll(dir / type.name).substr(0, 4), type.magic) << type.name;
  }
  const CliRun mp3 = RunCli({"line", "z", "-o", (dir / "z.mp3").string()});
  EXPECT_EQ(mp3.exitCode, 0) << mp3.err;
  const std::string bytes = ReadAll(dir / "z.mp3");
  // Both bytes read below must exist. The sync word is 11 set bits: all of byte 0 and the top
  // three of byte 1, so 0xFB passes since 0xFB & 0xE0 is 0xE0. The casts matter where char is
  // signed, as 0xFF would otherwise compare as -1.
  ASSERT_GE(bytes.size(), 2u);
  // An MPEG audio frame's sync word (or an ID3 tag before it).
  EXPECT_TRUE(bytes.rfind("ID3", 0) == 0 ||
              (static_cast<unsigned char>(bytes[0]) == 0xFF && (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0));
}

}  // namespace
}  // namespace melotar::testing
