#include <gtest/gtest.h>

#include <string>

#include "common/TitleFit.h"

namespace melotar {
namespace {

TEST(FitSongTitleTest, TheBoardsPartIsCutSoTheObjectStaysWhole) {
  const struct {
    std::string title;
    std::size_t width;
    std::string shown;
  } cases[] = {
      {"Town: organ", 20, "Town: organ"},                                    // fits
      {"Town: organ", 11, "Town: organ"},                                    // exactly
      {"A very long board title indeed: organ", 20, "A very long~: organ"},  // no blank before the mark
      {"GAME: A long board title: bard", 20, "GAME: A long~: bard"},         // the last ": " parts the object
      {"Board: an object of a very long name", 20, "an object of a very~"},  // the object alone does not fit
      {"Title without its parts but long", 20, "Title without its p~"},
      {"ab: " + std::string(16, 'o'), 20, "ab: " + std::string(16, 'o')},
      {"abc: " + std::string(16, 'o'), 20, "a~: " + std::string(16, 'o')},
      {"abc: " + std::string(17, 'o'), 20, std::string(17, 'o')},
      {"abc: " + std::string(21, 'o'), 20, std::string(19, 'o') + "~"},
  };
  for (const auto& c : cases) EXPECT_EQ(FitSongTitle(c.title, c.width), c.shown) << c.title;
  // Without a mark, for a title line.
  EXPECT_EQ(FitSongTitle("A very long board title indeed: organ", 20, 0), "A very long b: organ");
}

}  // namespace
}  // namespace melotar
