/*
 * Keeps the bars' levels as text: a strike refills the bar it names, and the same call then lowers
 * all bars, so levels sink as further strikes come.
 */
#include "notedesk/VmuLevels.h"

namespace melotar::notedesk {
namespace {

constexpr std::array<std::string_view, kVmuBars> kBarNames{"a", "b", "c", "d", "e", "f", "g", "0",
                                                           "1", "2", "4", "5", "6", "7", "8", "9"};

// One block of a bar: the medium shade and a CR that starts the next row.
constexpr std::string_view kBlock = "\xB2\r";
constexpr int kFullBlocks = 4;

}  // namespace

// A bar outside 0 to 15 throws std::out_of_range.
std::string_view VmuBarName(int bar) { return kBarNames.at(static_cast<std::size_t>(bar)); }

void StrikeVmuBuffers(VmuBuffers& buffers, std::string_view value) {
  std::string full;
  for (int i = 0; i < kFullBlocks; ++i) full += kBlock;
  for (int bar = 0; bar < kVmuBars; ++bar) {
    if (kBarNames[static_cast<std::size_t>(bar)] == value) {
      buffers[static_cast<std::size_t>(bar)] = full;
      break;
    }
  }
  // The struck bar drops too, from 8 bytes to 6, and so ends at three blocks. A value that names
  // no bar still lowers the others.
  for (std::string& buffer : buffers) {
    if (buffer.size() >= kBlock.size()) {
      buffer.resize(buffer.size() - kBlock.size());
    } else {
      buffer.clear();
    }
  }
}

}  // namespace melotar::notedesk
