/*
 * Forms the drum rest in doubles once a length reaches 2^29 in magnitude.
 */
#include "music/SymbolTranslation.h"

#include <cmath>

namespace melotar {

std::int32_t DrumRestLengthInDoubles(std::int32_t length) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(length) * static_cast<double>(kDrumRestFactor)));
}

}  // namespace melotar
