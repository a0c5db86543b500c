/*
 * Runs lists of strikes through StrikeVmuBuffers and compares the buffers they leave, reduced by
 * blockCounts to a digit string, with the string expected. A struck bar goes to three blocks while
 * the others drop by one, down to none. A second test ties VmuBarName to the bar order that those
 * digit strings depend on.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "notedesk/VmuLevels.h"

namespace melotar::notedesk {
namespace {

// Blocks in each bar's buffer as one digit per bar, bars in the order
// A B C D E F G 0 1 2 4 5 6 7 8 9.
std::string blockCounts(const VmuBuffers& buffers) {
  std::string out;
  for (const auto& buffer : buffers) {
    // A block is two characters, so an odd length would mean a torn one, which the division below
    // would silently round away.
    EXPECT_EQ(buffer.size() % 2, 0u);
    for (std::size_t i = 0; i < buffer.size(); i += 2) {
      EXPECT_EQ(buffer.substr(i, 2), "\xB2\r");
    }
    out += std::to_string(buffer.size() / 2);
  }
  return out;
}

struct StrikeCase {
  std::string name;
  std::vector<std::string> strikes;
  std::string blocks;
};

TEST(VmuStrikeTest, BarsRiseAndFallByTheTable) {
  // Strikes c, d, e leave c at 1, d at 2 and e at 3: c is set to 3 and then lowered twice, which
  // gives 00123 at the front.
  const std::vector<StrikeCase> cases{
      {"before the first strike", {}, "0000000000000000"},
      {"one note", {"c"}, "0030000000000000"},
      {"each name lights its own bar", {"a"}, "3000000000000000"},
      {"last drum", {"9"}, "0000000000000003"},
      {"drum 4 stands after drum 2", {"4"}, "0000000000300000"},
      {"a rest lights nothing", {"p38"}, "0000000000000000"},
      {"empty text lights nothing", {""}, "0000000000000000"},
      {"3 has no bar", {"3"}, "0000000000000000"},
      {"upper case names no bar", {"A"}, "0000000000000000"},
      {"a note with accidental names no bar", {"c#"}, "0000000000000000"},
      {"a non-naming strike still lowers", {"c", "A"}, "0020000000000000"},
      {"same note again stays at three", {"d", "d", "d"}, "0003000000000000"},
      {"older bars fall one per strike", {"c", "d", "e"}, "0012300000000000"},
      {"three later strikes empty a bar", {"c", "d", "e", "f"}, "0001230000000000"},
      {"an empty bar stays empty", {"c", "", "", "", "", ""}, "0000000000000000"},
      {"drums and notes together", {"0", "g", "5"}, "0000002100030000"},
  };
  for (const auto& c : cases) {
    // Value-initialised anew for each case, so blocks left by one case can't count in the next.
    VmuBuffers buffers{};
    for (const auto& strike : c.strikes) StrikeVmuBuffers(buffers, strike);
    EXPECT_EQ(blockCounts(buffers), c.blocks) << c.name;
  }
}

TEST(VmuStrikeTest, BarNamesFollowTheLabelRow) {
  const std::string labels = "ABCDEFG012456789";
  for (int bar = 0; bar < kVmuBars; ++bar) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(labels[bar])));
    EXPECT_EQ(VmuBarName(bar), std::string(1, lower)) << "bar " << bar;
  }
}

}  // namespace
}  // namespace melotar::notedesk
