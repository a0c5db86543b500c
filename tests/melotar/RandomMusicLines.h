#pragma once
// Random music lines for the property tests: up to 40 symbols of every kind
// (notes, sharps and flats, lengths, dots, triplets, octaves, rests, drums,
// a space and a stray letter), the same sequence for the same generator.
#include <random>
#include <string>

namespace melotar::testing {

inline std::string RandomMusicLine(std::mt19937& random) {
  static const std::string kSymbols = "abcdefgABCDEFG#!#!tsiqhwyTSIQHWY..333++--xX0123456789 z";
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<std::size_t> symbol(0, kSymbols.size() - 1);
  std::string line;
  for (int i = length(random); i > 0; --i) line += kSymbols[symbol(random)];
  return line;
}

}  // namespace melotar::testing
