#include "music/SymbolTranslation.h"

#include <cmath>

namespace melotar {

namespace {
constexpr float kDrumRestFactor = 1.4f;
}  // namespace

std::int32_t DottedLength(std::int32_t length) {
  double value = length - length / 4.0;
  // The default rounding mode rounds halves to the even neighbour.
  return static_cast<std::int32_t>(std::nearbyint(value));
}

std::int32_t DrumRestLength(std::int32_t length) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(length) * static_cast<double>(kDrumRestFactor)));
}

}  // namespace melotar
