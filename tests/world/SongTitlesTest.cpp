/*
 * Checks how a line's source becomes a song name and how the first placed line of each song
 * becomes a "; $SONG TITLE" line. The sources are built by hand, so no world file is read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/SongTitles.h"

using namespace melotar::world;

namespace {

// A source's texts look into its world; here into strings kept for the test.
LineSource Object(std::string board, int stat, int x, int y, std::string name) {
  // Each text gets its own heap string because the source only looks into it: the vector moves its
  // pointers when it grows, but the strings stay where they are. Being static, they outlive the
  // sources the tests build.
  static std::vector<std::unique_ptr<std::string>> texts;
  texts.push_back(std::make_unique<std::string>(std::move(board)));
  LineSource source;
  source.board = 3;
  source.boardTitle = *texts.back();
  source.statusElement = stat;
  source.x = x;
  source.y = y;
  texts.push_back(std::make_unique<std::string>(std::move(name)));
  source.objectName = *texts.back();
  return source;
}

TEST(SongName, NamesTheBoardAndTheObjectAsAUserWould) {
  LineSource boardData;
  boardData.board = 4;
  boardData.boardTitle = "Cellar";
  struct Case {
    const char* what;
    std::optional<LineSource> source;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"a named object", Object("Music Hall", 1, 10, 5, "piano"), "Music Hall: piano"},
      {"an object without a name", Object("Music Hall", 2, 20, 7, ""), "Music Hall (20,7)"},
      {"board data", boardData, "Cellar"},
      {"an untitled board", Object("", 1, 1, 2, "bell"), "Board 3: bell"},
      {"no board", std::nullopt, "WORLD"},
      {"a line end inside", Object("Two\rRows", 1, 1, 1, "x"), "Two Rows: x"},
      {"longer than the prompt takes: the object stays whole", Object(std::string(40, 'B'), 1, 1, 1, "abcdefghijkl"),
       std::string(34, 'B') + ": abcdefghijkl"},
  };
  // In the long case the board title gives way: 34 letters, ": " and the 12 of the object make 48
  // characters.
  for (const Case& c : cases) EXPECT_EQ(SongName(c.source, "WORLD"), c.name) << c.what;
  // Without an object name the whole still has to come to 48 characters.
  EXPECT_EQ(SongName(Object(std::string(60, 'x'), 1, 1, 1, ""), "W").size(), 48u);
}

TEST(SongTitleLines, OneLinePerSongNamedByItsFirstLine) {
  std::vector<PlacedLine> placed;
  const auto add = [&](std::int64_t song, std::optional<LineSource> source) {
    KeptLine line;
    line.song = song;
    placed.push_back(PlacedLine{line, std::move(source)});
  };
  add(1, Object("Hall", 1, 10, 5, "piano"));
  add(1, Object("Hall", 2, 20, 7, "drum"));  // not the first line of its song
  add(2, Object("Hall", 2, 20, 7, ""));
  // Song numbers are written as given, gaps included, and a song without a source takes the
  // world's name.
  add(12, std::nullopt);
  EXPECT_EQ(SongTitleLines(placed, "TOWN"),
            "; $SONG TITLE 1 Hall: piano\r\n"
            "; $SONG TITLE 2 Hall (20,7)\r\n"
            "; $SONG TITLE 12 TOWN\r\n");
  EXPECT_EQ(SongTitleLines({}, "TOWN"), "");
}

}  // namespace
