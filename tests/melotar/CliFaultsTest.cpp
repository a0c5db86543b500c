// Faults found by using melotar as a script author would, one row each:
// inputs that are not regular files, reports per file, JSON for any name,
// TUN lines that always end in CR LF, long names, song gaps, notedesk's song
// search, the one overwrite rule and temporary files that never stay.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CliTestSupport.h"
#include "melotar/CollectionInfo.h"
#include "melotar/OutputFile.h"
#include "melotar/render/SoundWriter.h"
#include "sound/SoundFile.h"
#include "support/TempDirectory.h"

namespace melotar::testing {
namespace {

// Songs 1 and 2 follow each other without a gap, and the title "Two" is what the info tests look
// for to see that this file was read.
const std::string kTwoSongs = TunText({"; Melotar File v1.0", "; $TITLE Two", "; $SONGS BEGIN", "; $SONG 1", "tcde",
                                       "; $SONG ENDS", "; $SONG 2", "tgab", "; $SONG ENDS", "; $SONGS END", "; $EOF"});

// Counts files, folders and FIFOs directly inside the folder. Names that start with a dot count
// too, which matters because temporary files are named that way. A folder that does not exist
// throws.
int EntriesIn(const std::filesystem::path& directory) {
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++entries;
  return entries;
}

// Inputs that are no collection or world are named with what is wrong, and the
// files after them are still read; a FIFO is never opened, so nothing hangs.
TEST(CliFaults, OnlyRegularFilesWithContentAreRead) {
  TempDirectory dir;
  const auto good = dir.write("good.tun", kTwoSongs);
  const auto fifo = dir / "pipe.tun";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // By their names an archive and a world, read by other readers.
  for (const char* name : {"pipe.zip", "pipe.zzt"}) ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.tun");
  dir.write("empty.tun", "");
  struct Case {
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {fifo.string(), "pipe.tun: is not a regular file"},
      {(dir / "pipe.zip").string(), "pipe.zip: is not a regular file"},
      {(dir / "pipe.zzt").string(), "pipe.zzt: is not a regular file"},
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {(dir / "folder.tun").string(), "folder.tun: is a directory"},
      {(dir / "empty.tun").string(), "empty.tun: is empty"},
      {(dir / "missing.tun").string(), "missing.tun: file not found"},
  };
  for (const Case& c : cases) {
    const CliRun info = RunCli({"info", c.input, good.string()});
    EXPECT_EQ(info.exitCode, melotar::kExitFailure) << c.input;
    EXPECT_NE(info.err.find(c.message), std::string::npos) << c.input << ": " << info.err;
    EXPECT_NE(info.out.find("Title:      Two"), std::string::npos) << c.input << ": " << info.out;

    // render takes a folder as the collections in it.
    const std::string renderMessage =
        c.message.ends_with("is a directory") ? "folder.tun: holds no TUN file, world or ZIP archive" : c.message;
    const CliRun render = RunCli({"render", c.input, "-o", (dir / "out.wav").string()});
    EXPECT_EQ(render.exitCode, melotar::kExitFailure) << c.input;
    EXPECT_NE(render.err.find(renderMessage), std::string::npos) << c.input << ": " << render.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));

    // As a world: the others are extracted and the summary counts the failure.
    const auto world = dir.write("town.zzt", "#play cdefgab\r");
    const auto out = dir / "extracted";
    std::filesystem::create_directories(out);
    const CliRun extract = RunCli({"extract", "--force", "-d", out.string(), c.input, world.string()});
    EXPECT_EQ(extract.exitCode, melotar::kExitFailure) << c.input;
    EXPECT_NE(extract.err.find(c.message), std::string::npos) << c.input << ": " << extract.err;
    EXPECT_NE(extract.out.find("Extracted 1 of 2 worlds"), std::string::npos) << extract.out;
  }
}

TEST(CliFaults, InfoOnSeveralFilesReportsEachGoodOneAndNamesTheBad) {
  TempDirectory dir;
  const auto first = dir.write("first.tun", kTwoSongs);
  const auto second = dir.write("second.tun", TunText({"; Melotar File v1.0", "; $TITLE Other", "; $SONG 1", "cde"}));
  const std::string missing = (dir / "missing.tun").string();

  const CliRun text = RunCli({"info", first.string(), missing, second.string()});
  EXPECT_EQ(text.exitCode, melotar::kExitFailure);
  EXPECT_NE(text.out.find("Title:      Two"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Title:      Other"), std::string::npos) << text.out;
  EXPECT_EQ(text.err, "melotar: " + missing + ": file not found\n");

  const CliRun json = RunCli({"info", "--json", first.string(), missing, second.string()});
  EXPECT_EQ(json.exitCode, melotar::kExitFailure);
  EXPECT_NE(json.out.find("\"title\": \"Two\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"title\": \"Other\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("{\"file\": \"" + missing + "\", \"kind\": \"collection\", \"error\": \"" + missing +
                          ": file not found\"}"),
            std::string::npos)
      << json.out;
}

TEST(CliFaults, JsonStaysValidForNamesThatAreNotUtf8) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"caf\xe9.tun", "\"caf\\ufffd.tun\""},       // Latin-1
      {"caf\xc3\xa9.tun", "\"caf\xc3\xa9.tun\""},  // UTF-8 kept
      {"\xe2\x82\xac \xf0\x9f\x8e\xb5", "\"\xe2\x82\xac \xf0\x9f\x8e\xb5\""},
      {"\xc0\x80", "\"\\ufffd\\ufffd\""},             // overlong NUL
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
      {"\xe2\x82", "\"\\ufffd\\ufffd\""},             // cut short
      {"\xf5\x80\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"a\"b\\c\x01\x7f", "\"a\\\"b\\\\c\\u0001\\u007f\""},
      {"esc\x1b bel\a csi\xc2\x9b nel\xc2\x85", "\"esc\\u001b bel\\u0007 csi\\u009b nel\\u0085\""},  // C0 and C1
      {"nbsp\xc2\xa0", "\"nbsp\xc2\xa0\""},  // the first character after C1 stays
  };
  for (const Case& c : cases) EXPECT_EQ(melotar::JsonString(c.bytes), c.json) << c.bytes;

  TempDirectory dir;
  const auto file = dir.write("caf\xe9.tun", kTwoSongs);
  const CliRun json = RunCli({"info", "--json", file.string()});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("caf\\ufffd.tun\""), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find('\xe9'), std::string::npos);
}

// A collection named with ESC, BEL and the C1 control U+009B: neither info's
// text nor its JSON lets a raw control byte out.
TEST(CliFaults, InfoShowsNoRawControlByte) {
  TempDirectory dir;
  // The literal is split after \x9b because a hex escape takes in as many hex digits as follow,
  // and the 2 of "2J" would become part of it.
  const auto file = dir.write(
      "x\x1b]2;PWNED\a\xc2\x9b"
      "2J.tun",
      kTwoSongs);
  for (const bool json : {false, true}) {
    const CliRun run = json ? RunCli({"info", "--json", file.string()}) : RunCli({"info", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (std::size_t at = 0; at < run.out.size(); ++at) {
      const auto byte = static_cast<unsigned char>(run.out[at]);
      // Newline is the one byte below 0x20 that may appear, as it ends the lines of the report.
      EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "byte " << int(byte) << " at " << at << (json ? " in JSON" : "");
      // In UTF-8 the C1 controls are 0xC2 followed by 0x80 to 0x9F. The upper limit lets 0xC2
      // 0xA0, the no-break space, pass, and the size check comes first so that the last byte has
      // no neighbour read.
      const bool c1InUtf8 =
          byte == 0xc2 && at + 1 < run.out.size() && static_cast<unsigned char>(run.out[at + 1]) <= 0x9f;
      EXPECT_FALSE(c1InUtf8) << "a C1 control at " << at << (json ? " in JSON" : "");
    }
    EXPECT_NE(run.out.find(json ? "x\\u001b]2;PWNED\\u0007\\u009b2J.tun" : "x^[]2;PWNED^GM-^[2J.tun"),
              std::string::npos)
        << run.out;
  }
}

// Every line of an extracted file ends with CR LF, whatever bytes the world's
// name holds, and a long name that fits the file system is written. The
// output's name is portable: no control byte, no leading dot, no character
// or device name FAT refuses.
TEST(CliFaults, ExtractedLinesEndInCrLfAndLongNamesFit) {
  struct Case {
    std::string worldName;
    std::string titleLine;
    std::string outputName;
  };
  const std::string longName(250, 'n');
  const std::vector<Case> cases = {
      {"new\nline.zzt", "; $TITLE new line\r\n", "new_line.tun"},
      {"car\rriage.zzt", "; $TITLE car riage\r\n", "car_riage.tun"},
      {"tab\there.zzt", "; $TITLE tab here\r\n", "tab_here.tun"},
      {"..hidden.zzt", "; $TITLE ..hidden\r\n", "__hidden.tun"},
      {"CON.zzt", "; $TITLE CON\r\n", "CON_.tun"},
      {"why? *now*.zzt", "; $TITLE why? *now*\r\n", "why_ _now_.tun"},
      {longName + ".zzt", "; $TITLE " + longName + "\r\n", longName + ".tun"},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const auto world = dir.write(c.worldName, "#play cdefgab\r");
    const CliRun run = RunCli({"extract", "-d", dir.path().string(), world.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string tun = readFile(dir / c.outputName);
    EXPECT_NE(tun.find(c.titleLine), std::string::npos) << tun;
    for (std::size_t i = 0; i < tun.size(); ++i) {
      if (tun[i] == '\n') {
        EXPECT_TRUE(i > 0 && tun[i - 1] == '\r') << "bare LF at " << i;
      }
      if (tun[i] == '\r') {
        EXPECT_TRUE(i + 1 < tun.size() && tun[i + 1] == '\n') << "bare CR at " << i;
      }
    }
  }

  TempDirectory dir;
  const auto collection = dir.write("two.tun", kTwoSongs);
  const auto longWav = dir / (std::string(251, 'w') + ".wav");
  const CliRun render = RunCli({"render", collection.string(), "-o", longWav.string()});
  EXPECT_EQ(render.exitCode, 0) << render.err;
  EXPECT_TRUE(std::filesystem::exists(longWav));
}

// A collection with songs 1 and 3: info lists both and names 2 as missing,
// render renders what exists or what is asked.
TEST(CliFaults, ACollectionWithAGapIsDescribedAndRendered) {
  TempDirectory dir;
  const auto file = dir.write("gap.tun", TunText({"; Melotar File v1.0", "; $TITLE Gap", "; $SONGS BEGIN", "; $SONG 1",
                                                  "tcde", "; $SONG ENDS", "; $SONG 3", "tgab", "tgab", "; $SONG ENDS",
                                                  "; $SONG 6", "x", "; $SONG ENDS", "; $SONGS END", "; $EOF"}));
  const melotar::CollectionInfo info = melotar::DescribeCollection(file.string());
  ASSERT_EQ(info.songs.size(), 3u);
  EXPECT_EQ(info.songs[1].number, 3);
  EXPECT_EQ(info.songs[1].lines, 2);
  EXPECT_EQ(info.missingSongs, (std::vector<std::int32_t>{2, 4, 5}));
  EXPECT_GT(info.songs[1].playingSeconds, 0);

  const CliRun text = RunCli({"info", file.string()});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Missing:    2, 4-5\n"), std::string::npos) << text.out;
  const CliRun json = RunCli({"info", "--json", file.string()});
  EXPECT_NE(json.out.find("\"missingSongs\": [2, 4, 5]"), std::string::npos) << json.out;

  struct Case {
    std::vector<std::string> songs;
    int exitCode;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{}, 0, "3 songs"},
      {{"-s", "3"}, 0, "1 song"},
      {{"-s", "2"}, melotar::kExitFailure, "there is no song 2"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", file.string(), "-f", "-o", (dir / "gap.wav").string()};
    args.insert(args.end(), c.songs.begin(), c.songs.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
  }
}

TEST(CliFaults, SongsPastWhatThePlayersHoldAreNotDroppedUnseen) {
  TempDirectory dir;
  std::string text = TunText({"; Melotar File v1.0", "; $TITLE Many", "; $SONGS BEGIN"});
  for (int song = 1; song <= 502; ++song) text += TunText({"; $SONG " + std::to_string(song), "t", "; $SONG ENDS"});
  const auto file = dir.write("many.tun", text + TunText({"; $SONGS END", "; $EOF"}));
  const std::string says = "many.tun holds 502 songs; only songs 1 to 500 are rendered";
  const struct {
    std::vector<std::string> args;
    bool warned;
  } cases[] = {
      {{"-o", (dir / "all.wav").string()}, true},
      {{"--split", "-o", (dir / "split/{n}.wav").string()}, true},
      {{"-q", "-f", "-o", (dir / "all.wav").string()}, false},
      {{"-s", "7", "-f", "-o", (dir / "all.wav").string()}, false},
      {{"--translator", "studio", "-f", "-o", (dir / "all.wav").string()}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render", file.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(says) != std::string::npos, c.warned) << run.err;
  }
  // A collection within the limit renders without a word on stderr.
  const CliRun two = RunCli({"render", dir.write("two.tun", kTwoSongs).string(), "-o", (dir / "two.wav").string()});
  EXPECT_EQ(two.exitCode, 0) << two.err;
  EXPECT_EQ(two.err, "");
}

// notedesk finds a song by its marker in any case, with one or two blanks.
TEST(CliFaults, NotedeskFindsSongsByNotedesksRules) {
  TempDirectory dir;
  const auto file = dir.write("studio.tun", TunText({"; Melotar File v1.0", "; $song 1", "cde", "; $song ends",
                                                     "  ; $SONG  2  ", "gab", "; $SONG ENDS", "; $SONG 02", "c"}));
  const CliRun all = RunCli({"render", file.string(), "--translator", "studio", "-o", (dir / "all.wav").string()});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("2 songs"), std::string::npos) << all.out;
  const CliRun second =
      RunCli({"render", file.string(), "--translator", "studio", "-s", "2", "-o", (dir / "two.wav").string()});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_FALSE(readSoundFile(dir / "two.wav").samples.empty());
}

// The one overwrite rule, for every command that writes.
TEST(CliFaults, AnExistingOutputIsKeptUnlessForcedAndAReadOnlyOneAlways) {
  struct Case {
    std::string name;
    bool exists;
    std::filesystem::perms mode;
    bool force;
    bool replaced;
    std::string says;
  };
  using std::filesystem::perms;
  const perms readWrite = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
  const std::vector<Case> cases = {
      {"absent", false, readWrite, false, true, ""},
      {"exists", true, readWrite, false, false, "file already exists (use --force to overwrite)"},
      {"exists, forced", true, readWrite, true, true, ""},
      {"read-only", true, readOnly, false, false, "file already exists"},
      // Also for root, who may write anything: a file without a write bit is kept.
      {"read-only, forced", true, readOnly, true, false, "permission denied"},
  };
  struct Command {
    std::string output;
    std::vector<std::string> args;
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    const auto collection = dir.write("songs.tun", kTwoSongs);
    const auto world = dir.write("songs.zzt", "#play cdefgab\r");
    std::filesystem::create_directory(dir / "x");
    const std::vector<Command> commands = {
        {(dir / "out.wav").string(), {"render", collection.string(), "-o", (dir / "out.wav").string()}},
        {(dir / "out.flac").string(), {"line", "cde", "-o", (dir / "out.flac").string()}},
        {(dir / "x" / "songs.tun").string(), {"extract", "-d", (dir / "x").string(), world.string()}},
    };
    for (Command command : commands) {
      if (c.exists) {
        dir.write(std::filesystem::relative(command.output, dir.path()).string(), "old");
        std::filesystem::permissions(command.output, c.mode);
      }
      if (c.force) command.args.push_back("--force");
      const CliRun run = RunCli(command.args);
      EXPECT_EQ(run.exitCode, c.replaced ? 0 : melotar::kExitFailure) << c.name << " " << command.args[0] << run.err;
      EXPECT_EQ(readFile(command.output) != "old", c.replaced) << c.name << " " << command.args[0];
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << " " << command.args[0] << ": " << run.err;
      if (c.exists && !c.replaced) {
        EXPECT_EQ(std::filesystem::status(command.output).permissions(), c.mode) << c.name;
      }
    }
    // No temporary file stays in either folder.
    EXPECT_EQ(EntriesIn(dir.path()), c.exists || c.replaced ? 5 : 3) << c.name;
    EXPECT_EQ(EntriesIn(dir / "x"), c.exists || c.replaced ? 1 : 0) << c.name;
  }
}

// An unprivileged user in a folder anyone may write: a file of someone else's
// that this user may not write is kept, forced or not, although the folder
// would let a rename replace it. Needs root to become that user.
TEST(CliFaults, AnUnprivilegedUserNeverReplacesAFileItMayNotWrite) {
  const std::filesystem::path melotar = std::filesystem::path(MELOTAR_BIN_DIR) / "melotar";
  if (::geteuid() != 0) GTEST_SKIP() << "runs as root to become an unprivileged user (the table above covers this one)";
  if (!std::filesystem::exists(melotar)) GTEST_SKIP() << "melotar not built";
  constexpr uid_t kNobody = 65534;
  TempDirectory dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const auto collection = dir.write("songs.tun", kTwoSongs);
  std::filesystem::permissions(collection, std::filesystem::perms::all);
  struct Case {
    std::string name;
    std::filesystem::perms mode;
    bool replaced;
  };
  using std::filesystem::perms;
  const std::vector<Case> cases = {
      {"root's 0644", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, false},
      {"root's 0444", perms::owner_read | perms::group_read | perms::others_read, false},
      {"root's 0666",
       perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read |
           perms::others_write,
       true},
  };
  for (const Case& c : cases) {
    const auto target = dir.write("keep.wav", "old");
    std::filesystem::permissions(target, c.mode);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
      ::execl(melotar.c_str(), "melotar", "render", "-q", "--force", collection.c_str(), "-o", target.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    ASSERT_NE(WEXITSTATUS(status), 126) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), c.replaced ? 0 : melotar::kExitFailure) << c.name;
    EXPECT_EQ(readFile(target) != "old", c.replaced) << c.name;
    EXPECT_EQ(EntriesIn(dir.path()), 2) << c.name;
    std::filesystem::remove(target);
  }
}

// A folder and a socket are neither a file nor a stream to write through (a
// FIFO or a device is: see stream_outputs_test.sh).
TEST(CliFaults, OutputsThatAreNoFileNorStreamAreRefused) {
  TempDirectory dir;
  const auto collection = dir.write("songs.tun", kTwoSongs);
  std::filesystem::create_directory(dir / "folder.wav");
  const auto socketPath = dir / "socket.wav";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const auto& [output, says] : std::vector<std::pair<std::string, std::string>>{
           {(dir / "folder.wav").string(), "is a directory"}, {socketPath.string(), "is not a regular file"}}) {
    const CliRun run = RunCli({"render", collection.string(), "--force", "-o", output});
    EXPECT_EQ(run.exitCode, melotar::kExitFailure) << output;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_socket(socketPath));
  ::close(listening);
}

// The header of a WAV file: RIFF while the sizes fit in 32 bits, RF64 with its
// 64-bit sizes beyond, "unknown" on a pipe; never a size that wrapped.
TEST(CliFaults, LongRendersGetAnRf64HeaderNeverAWrappedOne) {
  const auto u32 = [](const std::string& h, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(h[at + static_cast<std::size_t>(i)]);
    return value;
  };
  const auto u64 = [&](const std::string& h, std::size_t at) { return u32(h, at) | u32(h, at + 4) << 32; };
  struct Case {
    std::optional<std::uint64_t> dataBytes;
    std::string magic;
    std::uint64_t riffSize, dataSize, ds64Data;
  };
  const std::uint64_t most = melotar::kMostRiffDataBytes;
  const std::uint64_t twelveHours = 48000ull * 2 * 3600 * 13;
  const std::vector<Case> cases = {
      {0, "RIFF", 72, 0, 0},
      {96000, "RIFF", 96072, 96000, 0},
      {most, "RIFF", 0xFFFFFFFFull, most, 0},
      {most + 2, "RF64", 0xFFFFFFFFull, 0xFFFFFFFFull, most + 2},
      {twelveHours, "RF64", 0xFFFFFFFFull, 0xFFFFFFFFull, twelveHours},
      {std::nullopt, "RIFF", 0xFFFFFFFFull, 0xFFFFFFFFull, 0},
  };
  for (const Case& c : cases) {
    const auto header = melotar::WavHeader(c.dataBytes, 48000);
    const std::string shown = c.dataBytes ? std::to_string(*c.dataBytes) : "pipe";
    EXPECT_EQ(std::string(header.data(), 4), c.magic) << shown;
    EXPECT_EQ(u32(header, 4), c.riffSize) << shown;
    EXPECT_EQ(std::string(header.data() + 12, 4), c.magic == "RF64" ? "ds64" : "JUNK") << shown;
    EXPECT_EQ(u64(header, 28), c.ds64Data) << shown;
    EXPECT_EQ(std::string(header.data() + 72, 4), "data") << shown;
    EXPECT_EQ(u32(header, 76), c.dataSize) << shown;
    EXPECT_EQ(u32(header, 60), 48000u) << shown;
  }
}

// The real program, stopped by a signal while it writes, on one thread or
// with songs rendering side by side: no temporary file is left behind.
TEST(CliFaults, ASignalLeavesNoTemporaryFile) {
  const std::filesystem::path melotar = std::filesystem::path(MELOTAR_BIN_DIR) / "melotar";
  if (!std::filesystem::exists(melotar)) GTEST_SKIP() << "melotar not built";
  // Hours of whole notes in four songs: the render is still going when the signal comes.
  std::vector<std::string> lines = {"; Melotar File v1.0"};
  // Each line holds eight whole notes, so the four songs have 32,000 in all. Four songs also give
  // the runs with -j 4 one song for each thread.
  for (int song = 1; song <= 4; ++song) {
    lines.push_back("; $SONG " + std::to_string(song));
    for (int i = 0; i < 1000; ++i) lines.push_back("wcwdwewfwgwawbwc");
    lines.push_back("; $SONG ENDS");
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  for (const auto& [signalNumber, threads] :
       {std::pair{SIGINT, "1"}, std::pair{SIGTERM, "1"}, std::pair{SIGHUP, "1"}, std::pair{SIGQUIT, "1"},
        std::pair{SIGINT, "4"}, std::pair{SIGTERM, "4"}}) {
    SCOPED_TRACE(std::string("-j ") + threads);
    // A new directory for each signal, so what one run leaves cannot be counted in the next.
    TempDirectory dir;
    const auto collection = dir.write("long.tun", text);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGQUIT's default action would also write a core file.
      const struct rlimit noCore {};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::execl(melotar.c_str(), "melotar", "render", "-q", "-j", threads, "--rate", "8000", collection.c_str(), "-o",
              (dir / "long.wav").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool sawTemporary = false;
    // Polls for up to 5 seconds, 500 times 10 ms, until something appears beside long.tun. A
    // signal sent earlier could end the program before it had a temporary file to remove, and the
    // test would prove nothing.
    for (int wait = 0; wait < 500 && !sawTemporary; ++wait) {
      sawTemporary = EntriesIn(dir.path()) > 1;
      if (!sawTemporary) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, signalNumber);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked after the child has been stopped and waited for, and without an assertion before
    // that point, so a run that showed no temporary file does not leave a process behind.
    EXPECT_TRUE(sawTemporary) << signalNumber;
    // The child must die of the signal itself and not exit with a code of its own, so that a
    // calling shell sees the interruption. Any cleaning up has to happen before that.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber << " status " << status;
    // Just long.tun may remain: neither the temporary file nor an unfinished long.wav.
    EXPECT_EQ(EntriesIn(dir.path()), 1) << signalNumber;
  }
}

}  // namespace
}  // namespace melotar::testing
