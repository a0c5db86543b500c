#pragma once
// The level buffers of the note display's sixteen bars and how a strike
// changes them.
#include <array>
#include <string>
#include <string_view>

namespace melotar::notedesk {

inline constexpr int kVmuBars = 16;

// Each bar's level buffer: 0 to 4 blocks, each block a medium shade (178)
// followed by a CR, so that the bar label shows one shaded cell per row.
using VmuBuffers = std::array<std::string, kVmuBars>;

// The text that strikes bar i ("a" to "g", then the drum digits; no "3").
std::string_view VmuBarName(int bar);

// strike on the buffers: the bar that `value` names (whole, case-sensitive)
// gets four blocks, then every bar loses one block.
void StrikeVmuBuffers(VmuBuffers& buffers, std::string_view value);

}  // namespace melotar::notedesk
