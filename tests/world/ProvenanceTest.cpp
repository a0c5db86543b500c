/*
 * Checks the path from a world's bytes to the origin of each music line. ScanMusic gives the kept
 * lines with their offsets and the TUN text, ReadWorld parses the boards, and PlaceLines joins the
 * two by saying which board and object program holds each line. The placed lines look into the
 * World, so it must be a named variable that outlives them. A small hand-made world gives exact
 * expectations; the tests on shared worlds skip when the files they look for first are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/ByteSource.h"
#include "support/TempDirectory.h"
#include "support/WorldWriter.h"
#include "world/Provenance.h"
#include "world/WorldReader.h"

using namespace melotar;
using namespace melotar::world;
using melotar::testing::BoardSpec;
using melotar::testing::ObjectSpec;
using melotar::testing::readFile;
using melotar::testing::WorldFormat;
using melotar::testing::WorldWriter;

namespace {

// Title, date and time are fixed, so the extractions compared byte for byte below start from the
// same settings.
ExtractionSettings Settings() {
  ExtractionSettings settings;
  settings.title = "Test";
  settings.dateText = "01-31-1999";
  settings.timeText = "13:45:00";
  return settings;
}

// Gathers every write in one string, which is read directly once the extraction is over.
class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  std::string text_;
};

// Runs the plain extractor over bytes in memory; its text is the reference for the one ScanMusic
// returns.
std::string TunemineOutput(std::string_view world) {
  MemoryByteSource source(world);
  StringSink sink;
  ExtractMusic(source, sink, Settings());
  return sink.text_;
}

// Songs 1 and 2 in two objects of one board, a short sound effect that is not
// kept, and a board title that holds a line looking like music.
std::string HandMadeWorld() {
  BoardSpec title{"Title", {}, "", 0};
  // The CR inside the title ends a line for the scan, which works on bytes, so the rest of the
  // title starts a line with "#play".
  BoardSpec hall{"x\r#play cdefgab board data", {}, "", 0};
  hall.objects.push_back(ObjectSpec{10, 5, "@piano\r#play cdefgab\r#play gfedcba\r#end\r", std::nullopt});
  // The bare CRs make empty lines between the short "#play c" and the music after them, which the
  // tests expect to begin song 2.
  hall.objects.push_back(ObjectSpec{20, 7, "#play c\r:a\r\r\r\r\r#play tcdcdcdc\r", std::nullopt});
  return WorldWriter(WorldFormat::Zzt).write("HAND", {title, hall});
}

TEST(Provenance, EveryKeptLineIsPlacedInTheProgramThatHoldsIt) {
  const std::string bytes = HandMadeWorld();
  const ScannedMusic scanned = ScanMusic(bytes, Settings());
  // Keeping the positions of the lines must not change the text that is extracted.
  EXPECT_EQ(scanned.tun, TunemineOutput(bytes));
  const World world = ReadWorld(bytes);  // the placed lines look into it
  const std::vector<PlacedLine> placed = PlaceLines(world, scanned.lines);

  // What each kept line should report. For a line outside a program only the start of the music,
  // the song, the board and the offset are compared; its object fields are fillers.
  struct Expected {
    std::string music;
    std::int64_t song;
    bool inProgram;
    // Status element 0 is the player, so the two objects are 1 and 2.
    int statusElement;
    int x;
    int y;
    std::string name;
  };
  const std::vector<Expected> expected = {
      // Runs on through the tiles, up to the next CR or LF byte.
      {"cdefgab board data", 1, false, 0, 0, 0, ""},
      {"cdefgab", 1, true, 1, 10, 5, "piano"},
      {"gfedcba", 1, true, 1, 10, 5, "piano"},
      {"tcdcdcdc", 2, true, 2, 20, 7, ""},
  };
  ASSERT_EQ(placed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].music);
    const PlacedLine& line = placed[i];
    if (expected[i].inProgram) {
      EXPECT_EQ(line.line.music, expected[i].music);
    } else {
      // The music runs on into tile bytes the test does not spell out, so only its beginning is
      // compared.
      EXPECT_EQ(line.line.music.substr(0, expected[i].music.size()), expected[i].music);
    }
    EXPECT_EQ(line.line.song, expected[i].song);
    // The offset points at the '#' of the line in the world's bytes, not at the notes behind it.
    EXPECT_EQ(bytes.substr(line.line.offset, 5), "#play");
    // Ends the test here when there is no source, since the lines below dereference it.
    ASSERT_TRUE(line.source.has_value());
    EXPECT_EQ(line.source->board, 1);
    EXPECT_EQ(line.source->boardTitle, "x\r#play cdefgab board data");
    EXPECT_EQ(line.inProgram(), expected[i].inProgram);
    if (!expected[i].inProgram) continue;
    EXPECT_EQ(*line.source->statusElement, expected[i].statusElement);
    EXPECT_EQ(line.source->x, expected[i].x);
    EXPECT_EQ(line.source->y, expected[i].y);
    EXPECT_EQ(line.source->objectName, expected[i].name);
  }
}

// A scan for titles keeps the first line of each song only, numbered as the
// full scan numbers it, with the same text.
TEST(Provenance, AScanForTitlesKeepsTheFirstLineOfEachSong) {
  const std::string bytes = HandMadeWorld();
  const ScannedMusic every = ScanMusic(bytes, Settings());
  const ScannedMusic first = ScanMusic(bytes, Settings(), ScanKeeps::FirstLineOfEachSong);
  EXPECT_EQ(first.tun, every.tun);
  std::vector<std::pair<std::int64_t, std::uint64_t>> expected;  // song, offset
  // A song's lines stand next to each other, so a line is its song's first when the last entry has
  // another number: songs 1, 1, 1, 2 give two entries.
  for (const KeptLine& line : every.lines) {
    if (expected.empty() || expected.back().first != line.song) expected.emplace_back(line.song, line.offset);
  }
  std::vector<std::pair<std::int64_t, std::uint64_t>> kept;
  for (const KeptLine& line : first.lines) kept.emplace_back(line.song, line.offset);
  EXPECT_EQ(kept, expected);
  // Keeps two empty lists from passing as equal.
  EXPECT_EQ(kept.size(), 2u);
}

TEST(Provenance, ALineOutsideEveryBoardHasNoSource) {
  // The world's name is no board's data.
  const std::string bytes = WorldWriter(WorldFormat::Zzt).write("\r#play cdefgabc", {BoardSpec{"Only", {}, "", 0}});
  const ScannedMusic scanned = ScanMusic(bytes, Settings());
  const World world = ReadWorld(bytes);  // the placed lines look into it
  const std::vector<PlacedLine> placed = PlaceLines(world, scanned.lines);
  ASSERT_EQ(placed.size(), 1u);
  // A line that lies in no board is still returned, but without a source, so callers have to test
  // source before reading it.
  EXPECT_FALSE(placed[0].source.has_value());
}

TEST(Provenance, ObjectNamesComeFromTheFirstLineOnly) {
  // The name is what follows an "@" that is the very first character, up to the CR or the end,
  // with outer spaces cut. A lone "@", one on a later line or an indented one gives an empty name.
  const std::map<std::string, std::string> cases = {
      {"@piano\r#play c\r", "piano"},
      {"@  Big Bell \r", "Big Bell"},
      {"@name", "name"},
      {"#play c\r@late\r", ""},
      {"@\r#end\r", ""},
      {"", ""},
      {" @indented\r", ""},
  };
  for (const auto& [program, name] : cases) EXPECT_EQ(ObjectName(program), name) << program;
}

// --- the shared worlds ------------------------------------------------------

std::filesystem::path SharedWorlds() { return std::filesystem::path(MELOTAR_SHARED_DIR) / "worlds"; }

// Boards of the shared ZZT worlds that are damaged inside; every other
// board of every world reads.
const std::map<std::string, std::vector<int>> kDamagedBoards = {
    {"BOOFX-D2.ZZT", {3, 44}},
};

TEST(ProvenanceOnSharedWorlds, EveryWorldReadsWholeAndEveryKeptLineLiesInAProgram) {
  if (!std::filesystem::is_directory(SharedWorlds())) GTEST_SKIP() << "no shared worlds at " << SharedWorlds();
  int worlds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SharedWorlds())) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".ZZT" && ext != ".zzt") continue;
    ++worlds;
    const std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    const std::string bytes = readFile(entry.path());
    const World world = ReadWorld(bytes);
    // The file name must match the table exactly, case included; a world not listed is expected to
    // have no damage at all.
    const auto known = kDamagedBoards.find(file);
    const std::vector<int> expectedDamage = known == kDamagedBoards.end() ? std::vector<int>{} : known->second;
    std::vector<int> damaged;
    for (const WorldDamage& damage : world.damage) {
      damaged.push_back(damage.board);
      EXPECT_GT(damage.offset, 0u);
      EXPECT_FALSE(damage.reason.empty());
    }
    EXPECT_EQ(damaged, expectedDamage);
    // Each declared board is either read or reported: 45 read and 2 damaged make the 47 of
    // BOOFX-D2.ZZT.
    EXPECT_EQ(world.boards.size() + expectedDamage.size(), static_cast<std::size_t>(world.declaredBoards));
    ASSERT_FALSE(world.boards.empty());
    // The last board must end where the file ends: its offset, 2 bytes of size field, then the
    // stated size.
    EXPECT_EQ(world.boards.back().offset + 2 + world.boards.back().sizeBytes, bytes.size());

    const ScannedMusic scanned = ScanMusic(bytes, Settings());
    EXPECT_EQ(static_cast<std::int64_t>(scanned.lines.size()), scanned.result.musicLines);
    for (const PlacedLine& line : PlaceLines(world, scanned.lines)) {
      // A kept line outside every program would be board data that looks
      // like music; none of these worlds has one, nor music in a damaged board.
      EXPECT_TRUE(line.inProgram()) << "virtual line " << line.line.virtualLine << " at offset " << line.line.offset
                                    << ": " << line.line.music;
    }
  }
  // A directory that exists but holds no world fails here instead of passing with nothing checked.
  EXPECT_GT(worlds, 0);
}

TEST(ProvenanceOnSharedWorlds, TheDamagedWorldReads45Of47BoardsAndPlacesItsSongs) {
  const std::filesystem::path path = SharedWorlds() / "BOOFX-D2.ZZT";
  if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << "no " << path;
  const std::string bytes = readFile(path);
  const World world = ReadWorld(bytes);
  EXPECT_EQ(world.declaredBoards, 47);
  EXPECT_EQ(world.boards.size(), 45u);
  ASSERT_EQ(world.damage.size(), 2u);
  // Each damaged board is reported where its data goes wrong, inside it.
  const std::size_t boardEnds[] = {0x3618, 0x4e823};
  // Entry i of both arrays belongs to damage entry i, so the damage has to come in file order.
  const std::size_t boardStarts[] = {0x34d7, 0x4e6e2};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_GE(world.damage[i].offset, boardStarts[i]);
    EXPECT_LE(world.damage[i].offset, boardEnds[i]);
    EXPECT_NE(world.damage[i].reason.find("program"), std::string::npos) << world.damage[i].reason;
  }
  const std::vector<PlacedLine> placed = PlaceLines(world, ScanMusic(bytes, Settings()).lines);
  int inPrograms = 0;
  std::set<int> boardsWithMusic;
  for (const PlacedLine& line : placed) {
    if (!line.inProgram()) continue;
    ++inPrograms;
    boardsWithMusic.insert(line.source->board);
  }
  // Music far past the first damaged board is placed in its objects.
  EXPECT_GT(inPrograms, 150);
  // The set is sorted, so its last element is the highest board with music. Board 3 is damaged;
  // one above 30 shows that reading goes on behind it.
  EXPECT_GT(*boardsWithMusic.rbegin(), 30);
}

// Where one song of a shared world comes from. Boards count from 0, the title screen, and an empty
// objectName means an object without a name, told by its position alone.
struct KnownSong {
  const char* world;
  std::int64_t song;
  int board;
  const char* boardTitle;
  const char* objectName;
  int x;
  int y;
};

// Checked by hand once against the worlds' boards.
const KnownSong kKnownSongs[] = {
    {"TOWN.ZZT", 1, 1, "Room One", "Town of ZZT", 30, 15},
    {"TOWN.ZZT", 2, 2, "Armory", "guardian", 19, 19},
    {"TOWN.ZZT", 9, 27, "Throne Room", "Scepter", 49, 21},
    {"TOWN.ZZT", 5, 24, "Good Ole Micl", "", 54, 4},
    {"CITY.ZZT", 8, 21, "Dr. Bob's Hideout", "Bob", 53, 21},
    {"CITY.ZZT", 4, 12, "Processing Department", "car", 25, 11},
    {"DUNGEONS.ZZT", 1, 1, "Dungeon Entrance", "boss", 18, 21},
    {"DUNGEONS.ZZT", 4, 3, "Busy", "alpha", 8, 21},
    {"CAVES.ZZT", 2, 8, "Entrance to Hell", "Hotdog Vendor", 16, 5},
    {"TOUR.ZZT", 1, 0, "Introduction Screen", "guy", 42, 23},
    {"TOUR.ZZT", 2, 11, "Dungeons I", "boss", 18, 21},
    {"DEMO.ZZT", 1, 11, "Objects", "An Object", 19, 9},
    {"enigma.zzt", 2, 0, ">1< *KEWL* Title Screen ;)", "Karen", 60, 18},
    {"enigma.zzt", 11, 0, ">1< *KEWL* Title Screen ;)", "bunny", 39, 22},
    {"tutorial.zzt", 1, 1, "items", "tutor", 11, 18},
};

TEST(ProvenanceOnSharedWorlds, KnownSongsComeFromTheirObjects) {
  if (!std::filesystem::is_directory(SharedWorlds())) GTEST_SKIP() << "no shared worlds at " << SharedWorlds();
  for (const KnownSong& known : kKnownSongs) {
    SCOPED_TRACE(std::string(known.world) + " song " + std::to_string(known.song));
    const std::string bytes = readFile(SharedWorlds() / known.world);
    const World world = ReadWorld(bytes);  // the placed lines look into it
    const std::vector<PlacedLine> placed = PlaceLines(world, ScanMusic(bytes, Settings()).lines);
    // Takes the first placed line of the song; later lines of it are not looked at and may come
    // from other objects.
    const auto first = std::find_if(placed.begin(), placed.end(),
                                    [&](const PlacedLine& line) { return line.line.song == known.song; });
    ASSERT_NE(first, placed.end());
    ASSERT_TRUE(first->inProgram());
    EXPECT_EQ(first->source->board, known.board);
    EXPECT_EQ(first->source->boardTitle, known.boardTitle);
    EXPECT_EQ(first->source->objectName, known.objectName);
    EXPECT_EQ(first->source->x, known.x);
    EXPECT_EQ(first->source->y, known.y);
  }
}

}  // namespace
