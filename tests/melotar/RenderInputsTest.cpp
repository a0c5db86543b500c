// render takes what the players take: TUN files, worlds, ZIP archives and
// folders, several at once with --split; the template's fields and folders
// name the files, and each file is tagged as its song.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CliTestSupport.h"
#include "melotar/RenderInputs.h"
#include "melotar/render/Render.h"
#include "support/WorldWriter.h"
#include "support/ZipWriter.h"

namespace melotar::testing {
namespace {

// A world with two songs: a named piano and an unnamed drum.
std::string HallWorld(WorldFormat format, const std::string& name) {
  // Both boards go into every world, and the title screen holds no objects, so all songs come from
  // the hall, the second board.
  BoardSpec hall{"Music Hall", {}, "", 0};
  // The two play lines, one written in capitals, belong to one object and so make one song. The @
  // line supplies the "piano" of its title.
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r#PLAY gfedcba\r#end\r", std::nullopt});
  // With no @ line this object has no name, so its song is titled by its place on the board:
  // "Music Hall (20,7)".
  hall.objects.push_back(ObjectSpec{20, 7, "'drum\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return WorldWriter(format).write(name, {BoardSpec{"Title screen", {}, "", 0}, hall});
}

// The title holds a slash and a colon, and song 1's name a question mark, so file names must
// differ from tags. Song 1 is named only after the $EOF line; song 2 has no name and is expected
// as the collection's title and its number, "AC/DC: Live 2".
const std::string kTun =
    TunText({"; Melotar File v1.0", "; $TITLE AC/DC: Live", "; $SONGS BEGIN", "; $SONG 1", "cdefgab", "; $SONG ENDS",
             "; $SONG 2", "tcdcd", "; $SONG ENDS", "; $SONGS END", "; $EOF", "; $SONG TITLE 1 Back in Black?"});

// The text of a WAV file's LIST INFO field (INAM title, IPRD album, ITRK track).
std::string InfoField(const std::string& wav, const std::string& id) {
  // The first match of the id is taken as the field: four bytes of id, four of size, then the text
  // at offset 8. The check below keeps the size bytes inside the file.
  const std::size_t at = wav.find(id);
  if (at == std::string::npos || at + 8 > wav.size()) return "<none>";
  // The size is little-endian, and its low two bytes are enough for these short tags: 0F 00 gives
  // 15. The casts keep a byte of 0x80 or more from turning negative where char is signed.
  const std::size_t size = static_cast<unsigned char>(wav[at + 4]) | static_cast<unsigned char>(wav[at + 5]) << 8;
  const std::string text = wav.substr(at + 8, size);
  // Drops the closing zero and any padding after it; text without a zero is kept whole, because
  // find then returns npos.
  return text.substr(0, text.find('\0'));
}

// Every file under `folder`, by its path there, with its title and album tags.
std::map<std::string, std::string> FilesAndTags(const std::filesystem::path& folder) {
  // The map sorts by path, so a comparison does not depend on the order in which the file system
  // lists its entries.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string wav = readFile(entry.path());
    // Forward slashes on every platform, as the expected names are written.
    files[std::filesystem::relative(entry.path(), folder).generic_string()] =
        InfoField(wav, "INAM") + " | " + InfoField(wav, "IPRD") + " | " + InfoField(wav, "ITRK");
  }
  return files;
}

// Every byte a collection reads.
std::string BytesOf(const melotar::CollectionSource& collection) {
  std::string bytes;
  const std::unique_ptr<ByteSource> source = collection.openBytes();
  char block[4096];
  // A read of 0 bytes is the end. Only the bytes got are appended, since a block may come back
  // partly filled.
  for (std::size_t got; (got = source->read(block)) != 0;) bytes.append(block, got);
  return bytes;
}

// The inputs shared by the tests below. Each test gets its own fixture and so its own folder,
// where it may add files without disturbing another test.
class RenderInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir_ / "live.tun", kTun);
    writeFile(dir_ / "HALL.ZZT", HallWorld(WorldFormat::Zzt, "Grand Hall"));
    // The world has no name of its own, so its album must come from the file name: "Super" here,
    // and "c" for the copy made below.
    writeFile(dir_ / "Super.szt", HallWorld(WorldFormat::SuperZzt, ""));
    // Two worlds in separate folders of the archive with a text file between them, which must be
    // passed over without ending the walk.
    WriteZip(dir_ / "games.zip", {{"one/ONE.ZZT", HallWorld(WorldFormat::Zzt, "First")},
                                  {"notes.txt", "no world"},
                                  {"two/TWO.SZT", HallWorld(WorldFormat::SuperZzt, "Second")}});
    // Creates both levels at once, before the copies that go into them. What lies in "deeper" may
    // turn up only with -r.
    std::filesystem::create_directories(dir_ / "folder" / "deeper");
    std::filesystem::copy_file(dir_ / "live.tun", dir_ / "folder" / "b.tun");
    std::filesystem::copy_file(dir_ / "HALL.ZZT", dir_ / "folder" / "a.zzt");
    writeFile(dir_ / "folder" / "readme.txt", "not music");
    std::filesystem::copy_file(dir_ / "Super.szt", dir_ / "folder" / "deeper" / "c.szt");
    // A link back up, which -r must not follow.
    std::filesystem::create_directory_symlink("..", dir_ / "folder" / "deeper" / "up");
  }
  TempDirectory dir_;
};

// Runs the program once per case, each into its own output folder, and compares the whole set of
// files and tags, so a file too many fails as surely as one missing.
TEST_F(RenderInputs, EachKindOfInputThroughATemplate) {
  struct Case {
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> flags;
    // Taken below the case's own output folder; a slash written here makes a folder.
    std::string pattern;
    std::map<std::string, std::string> files;  // name -> "title | album | track"
  };
  // A slash in the template parts folders, but one inside a field's value becomes "_":
  // "{album}/{n} {title}.wav" with "AC/DC: Live", 1 and "Back in Black?" gives "AC_DC_ Live/1 Back
  // in Black_.wav", while the tags keep the text unchanged. {world} is the input's file name
  // without its extension, and {n} starts again at 1 for each collection.
  const std::vector<Case> cases = {
      {"TUN file",
       {"live.tun"},
       {},
       "{album}/{n} {title}.wav",
       {{"AC_DC_ Live/1 Back in Black_.wav", "Back in Black? | AC/DC: Live | 1"},
        {"AC_DC_ Live/2 AC_DC_ Live 2.wav", "AC/DC: Live 2 | AC/DC: Live | 2"}}},
      {"ZZT world, titled as the players title it",
       {"HALL.ZZT"},
       {},
       "mp3/{world}/{n} {title}.wav",
       {{"mp3/HALL/1 Music Hall_ piano.wav", "Music Hall: piano | Grand Hall | 1"},
        {"mp3/HALL/2 Music Hall (20,7).wav", "Music Hall (20,7) | Grand Hall | 2"}}},
      {"Super ZZT world without a name",
       {"Super.szt"},
       {},
       "{album} {n}.wav",
       {{"Super 1.wav", "Music Hall: piano | Super | 1"}, {"Super 2.wav", "Music Hall (20,7) | Super | 2"}}},
      {"ZIP: each world inside, in archive order",
       {"games.zip"},
       {},
       "z/{album}/{world} {n}.wav",
       {{"z/First/ONE 1.wav", "Music Hall: piano | First | 1"},
        {"z/First/ONE 2.wav", "Music Hall (20,7) | First | 2"},
        {"z/Second/TWO 1.wav", "Music Hall: piano | Second | 1"},
        {"z/Second/TWO 2.wav", "Music Hall (20,7) | Second | 2"}}},
      {"folder: its files only",
       {"folder"},
       {},
       "{world}-{n}.wav",
       {{"a-1.wav", "Music Hall: piano | Grand Hall | 1"},
        {"a-2.wav", "Music Hall (20,7) | Grand Hall | 2"},
        {"b-1.wav", "Back in Black? | AC/DC: Live | 1"},
        {"b-2.wav", "AC/DC: Live 2 | AC/DC: Live | 2"}}},
      {"folder with -r: its sub-folders too",
       {"folder"},
       {"-r"},
       "{world}-{n}.wav",
       {{"a-1.wav", "Music Hall: piano | Grand Hall | 1"},
        {"a-2.wav", "Music Hall (20,7) | Grand Hall | 2"},
        {"b-1.wav", "Back in Black? | AC/DC: Live | 1"},
        {"b-2.wav", "AC/DC: Live 2 | AC/DC: Live | 2"},
        {"c-1.wav", "Music Hall: piano | c | 1"},
        {"c-2.wav", "Music Hall (20,7) | c | 2"}}},
      {"several inputs, a world through its archive among them",
       {"live.tun", "games.zip/two/TWO.SZT"},
       {"-j", "3"},
       "out/{world}/{n}.wav",
       {{"out/live/1.wav", "Back in Black? | AC/DC: Live | 1"},
        {"out/live/2.wav", "AC/DC: Live 2 | AC/DC: Live | 2"},
        {"out/TWO/1.wav", "Music Hall: piano | Second | 1"},
        {"out/TWO/2.wav", "Music Hall (20,7) | Second | 2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index, taken from its address. This needs c to be a reference into the vector; a
    // copy would give a meaningless number.
    const std::filesystem::path out = dir_ / ("out-" + std::to_string(&c - cases.data()));
    std::vector<std::string> args = {"render", "--split", "-q", "-o", (out / c.pattern).string()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    for (const std::string& input : c.inputs) args.push_back((dir_ / input).string());
    const CliRun run = RunCli(args);
    // A failed run ends the whole test here, since its folder may not exist for the listing that
    // follows.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FilesAndTags(out), c.files);
  }
}

// An archive given whole, alone or in a folder, is walked once for all its
// worlds: a walk per world made rendering a large archive quadratic.
TEST_F(RenderInputs, AnArchiveIsWalkedOnceForAllItsWorlds) {
  std::vector<ZipMember> members;
  // The worlds differ only in their member names, W0 to W4, which is enough to tell the inputs
  // apart.
  for (int k = 0; k < 5; ++k) members.push_back({"W" + std::to_string(k) + ".ZZT", HallWorld(WorldFormat::Zzt, "W")});
  std::filesystem::create_directory(dir_ / "zips");
  WriteZip(dir_ / "zips" / "five.zip", members);
  std::filesystem::copy_file(dir_ / "games.zip", dir_ / "zips" / "games.zip");
  struct Case {
    std::vector<std::string> given;
    int walks;
    std::size_t inputs;
  };
  // Walks count archives and inputs count worlds: the folder holds five.zip with 5 worlds and
  // games.zip with 2, so 2 walks and 7 inputs. Naming the two archives one by one must cost no
  // more.
  const Case cases[] = {{{"zips/five.zip"}, 1, 5}, {{"zips"}, 2, 7}, {{"zips/five.zip", "games.zip"}, 2, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.front());
    std::vector<std::string> given;
    for (const std::string& name : c.given) given.push_back((dir_ / name).string());
    int walks = 0;
    // The visitor goes on to the real archive reader, so the inputs are the true ones and the
    // counter sees each walk as it starts.
    const std::vector<melotar::RenderInput> inputs =
        melotar::GatherRenderInputs(given, false, [&](const std::string& path, const world::ArchiveVisitor& visitor) {
          ++walks;
          return world::ReadArchiveWorlds(path, visitor);
        });
    EXPECT_EQ(walks, c.walks);
    // Must stop the test on a wrong count: front() below needs at least one input.
    ASSERT_EQ(inputs.size(), c.inputs);
    // Holds for all three cases, as five.zip comes first in the folder too. A world in an archive
    // is shown as the archive's path, a slash and the member's name.
    EXPECT_EQ(inputs.front().shownAs, (dir_ / "zips" / "five.zip").string() + "/W0.ZZT");
    EXPECT_EQ(inputs.front().world, "W0");
    // The world keeps the board's name and "@piano" apart; they are joined only in the collection
    // made from it, so finding them together shows that the conversion took place.
    EXPECT_NE(BytesOf(inputs.front().collection).find("Music Hall: piano"), std::string::npos);
  }
}

// Two songs whose names come out alike: the first one given writes the file;
// the other is named on stderr, and the run ends with status 1.
TEST_F(RenderInputs, TheFirstSongGivenWritesANameTheOthersAreReported) {
  // The template has only {n}, so songs 1 and 2 of both collections ask for the same two files.
  const std::filesystem::path out = dir_ / "clash";
  const CliRun run = RunCli({"render", "--split", "-o", (out / "{n}.wav").string(), (dir_ / "live.tun").string(),
                             (dir_ / "HALL.ZZT").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("1.wav: song 1 of " + (dir_ / "HALL.ZZT").string() + " is not written: song 1 of " +
                         (dir_ / "live.tun").string() + " takes the name"),
            std::string::npos)
      << run.err;
  // One line for each of the two clashing songs, and nothing else on stderr.
  EXPECT_EQ(CountLines(run.err), 2) << run.err;
  // Both files carry the tags of live.tun, so the later world has not overwritten them.
  EXPECT_EQ(FilesAndTags(out), (std::map<std::string, std::string>{{"1.wav", "Back in Black? | AC/DC: Live | 1"},
                                                                   {"2.wav", "AC/DC: Live 2 | AC/DC: Live | 2"}}));
}

// Each case must fail with its status and message and leave the output folder uncreated. Status 2
// goes with arguments that do not fit together, status 1 with an input or output that cannot be
// used.
TEST_F(RenderInputs, WhatCannotBeRenderedIsRefusedBeforeAnyFile) {
  std::filesystem::create_directory(dir_ / "empty");
  writeFile(dir_ / "taken", "a file where a folder should go");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string out = (dir_ / "refused").string();
  // Collections are counted, not arguments: games.zip alone is refused as 2 because it holds two
  // worlds. In the last case a plain file stands where the output folder would have to be made.
  const Case cases[] = {
      {{"-o", out + "/all.wav", "live.tun", "HALL.ZZT"},
       2,
       "2 collections were given (" + (dir_ / "live.tun").string() + ", " + (dir_ / "HALL.ZZT").string() +
           "): render them with --split"},
      {{"-o", out + "/all.wav", "games.zip"}, 2, "2 collections were given"},
      {{"--split", "-s", "1", "-o", out + "/{n}.wav", "folder"}, 2, "-s picks songs of one collection"},
      {{"-o", out + "/x.wav", "empty"}, 1, "empty: holds no TUN file, world or ZIP archive"},
      {{"-o", out + "/x.wav", "missing.zzt"}, 1, "missing.zzt: file not found"},
      {{"--split", "-o", (dir_ / "taken" / "{n}.wav").string(), "live.tun"}, 1, "taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"render"};
    for (const std::string& arg : c.args) {
      // Bare names are inputs and get the fixture's folder in front. Options start with "-",
      // output paths contain a slash, and "1" is the value of -s; a new case with another bare
      // option value must be excluded here as well.
      const bool input = arg.find('/') == std::string::npos && arg[0] != '-' && arg != "1";
      args.push_back(input ? (dir_ / arg).string() : arg);
    }
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A world's collection is made in memory and read from there: nothing is
// put in the temporary folder while the inputs are held, and messages name
// the input as given.
TEST_F(RenderInputs, AWorldsCollectionIsHeldInMemoryUnderItsOwnName) {
  // Made before TMPDIR is changed, and separate from the fixture's folder, which already holds
  // files.
  TempDirectory temporary;
  const char* before = std::getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer from getenv. Afterwards that pointer
  // serves only to tell an unset variable from an empty one.
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", temporary.path().c_str(), 1);
  const std::vector<melotar::RenderInput> inputs = melotar::GatherRenderInputs(
      {(dir_ / "HALL.ZZT").string(), (dir_ / "games.zip").string(), (dir_ / "live.tun").string()}, false);
  // Looked at while the inputs are still held, but kept in a variable: the environment is restored
  // before any check, so that a failed assertion cannot leave TMPDIR changed for later tests.
  const bool temporaryEmpty = std::filesystem::is_empty(temporary.path());
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(temporaryEmpty);
  // Three paths give four inputs, since the archive counts once per world. The assertion also
  // keeps the index into shown within its four names.
  ASSERT_EQ(inputs.size(), 4u);
  const std::string shown[] = {(dir_ / "HALL.ZZT").string(), (dir_ / "games.zip").string() + "/one/ONE.ZZT",
                               (dir_ / "games.zip").string() + "/two/TWO.SZT", (dir_ / "live.tun").string()};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(shown[i]);
    EXPECT_EQ(inputs[i].collection.name(), shown[i]);
    // Only the last input, live.tun, is read from disk; the three worlds are held in memory.
    EXPECT_EQ(inputs[i].collection.isFile(), i == 3);
    EXPECT_EQ(inputs[i].madeOfWorld, i != 3);
  }
  melotar::RenderRequest request;
  request.collection = inputs[0].collection;
  // One past the world's two songs, to draw an error that has to name the collection.
  request.songs = {3};
  request.output = (dir_ / "none.wav").string();
  try {
    melotar::RenderSongs(request);
    // Reached only if nothing was thrown.
    ADD_FAILURE() << "song 3 rendered";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), shown[0] + ": there is no song 3 (2 songs)");
  }
  // The bad song number is found before the output file is created.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.wav"));
}

// The same bytes held in memory render as the file does, by each translator,
// one song or several (the reader kept from song to song), and a held
// collection takes no title.
TEST_F(RenderInputs, ACollectionInMemoryRendersAsItsFile) {
  const melotar::CollectionSource held = melotar::CollectionSource::Held(kTun, "live in memory");
  for (const melotar::Translator translator :
       {melotar::Translator::Jukebox, melotar::Translator::Notedesk, melotar::Translator::Zzt}) {
    // The list {2} picks a single song; the empty list picks none by number, and the collection's
    // songs are rendered together.
    for (const std::vector<std::int32_t>& songs : {std::vector<std::int32_t>{2}, std::vector<std::int32_t>{}}) {
      SCOPED_TRACE(std::string(melotar::TranslatorName(translator)) + " songs " + std::to_string(songs.size()));
      std::string rendered[2];
      for (int k = 0; k < 2; ++k) {
        melotar::RenderRequest request;
        // Round 0 reads the file and round 1 the same bytes from memory; all else in the request
        // is equal except the output name.
        request.collection = k == 0 ? melotar::CollectionSource((dir_ / "live.tun").string()) : held;
        request.songs = songs;
        request.translator = translator;
        request.output = dir_ / ("out-" + std::to_string(k) + ".wav");
        // The names out-0.wav and out-1.wav come back for each translator and song list, so files
        // of an earlier round must be replaced.
        request.force = true;
        melotar::RenderSongs(request);
        rendered[k] = readFile(request.output);
      }
      // Keeps two files without sound from passing as equal.
      EXPECT_GT(rendered[0].size(), 10000u);
      EXPECT_EQ(rendered[0], rendered[1]);
    }
  }
  // The append must be refused with a RunTimeError numbered 70; an exception of another type is
  // not caught here and fails the test.
  try {
    (void)held.openCollection()->beginAppend();
    ADD_FAILURE() << "a held collection took an append";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 70);
  }
}

}  // namespace
}  // namespace melotar::testing
