/*
 * Turns the text of number options into checked values, throwing UsageError for whatever does not
 * fit. WholeOption and SongSelection both read digits through ReadWhole, which leaves range checks
 * to its callers. DecimalOption checks the form itself before it converts.
 */
#include "melotar/CliNumbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "melotar/CliCommands.h"

namespace melotar {
namespace {

// A range of -s may name at most this many songs: far more than a collection
// holds, and few enough to list.
constexpr std::int64_t kMostSelectedSongs = 100000;

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

[[noreturn]] void RefuseNumber(const std::string& option, const std::string& text, const std::string& kind,
                               const std::string& least, const std::string& most) {
  throw UsageError(option + " " + Quoted(text) + ": must be " + kind + " from " + least + " to " + most);
}

std::string DecimalText(double value) {
  // std::to_string writes six decimals, so 7.5 arrives as "7.500000" and is trimmed to "7.5". 10
  // becomes "10." and then loses its point. The point stops the trimming, so zeros of the whole
  // part stay.
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Digits only, at most 18 of them after leading zeros, so the value fits.
bool ReadWhole(std::string_view text, std::int64_t& value) {
  if (!AllDigits(text)) return false;
  // The minimum keeps one digit when all are zeros: "000" is cut to "0", not to an empty text.
  const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
  text.remove_prefix(first);
  // Too many digits still count as a number. The largest value stands in for it, so the caller's
  // upper limit refuses it.
  if (text.size() > 18) {
    value = std::numeric_limits<std::int64_t>::max();
    return true;
  }
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
}

}  // namespace

std::int64_t WholeOption(const std::string& option, const std::string& text, std::int64_t least, std::int64_t most) {
  std::int64_t value = 0;
  if (!ReadWhole(text, value) || value < least || value > most)
    RefuseNumber(option, text, "a whole number", std::to_string(least), std::to_string(most));
  return value;
}

double DecimalOption(const std::string& option, const std::string& text, double least, double most) {
  const std::size_t point = text.find('.');
  const std::string_view whole = std::string_view(text).substr(0, point);
  // Without a point the fraction counts as "0", so "48000" passes. "7." and ".5" fail, since one
  // side of the point is empty.
  const std::string_view fraction =
      point == std::string::npos ? std::string_view("0") : std::string_view(text).substr(point + 1);
  double value = 0;
  const bool plain = AllDigits(whole) && AllDigits(fraction);
  // The digit check has to come first, because from_chars alone would accept "-1", "1e5" and
  // "inf".
  if (!plain || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{} || value < least ||
      value > most) {
    RefuseNumber(option, text, "a number", DecimalText(least), DecimalText(most));
  }
  return value;
}

std::vector<std::int32_t> SongSelection(const std::vector<std::string>& values) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int32_t>::max();
  std::vector<std::int32_t> songs;
  for (const std::string& value : values) {
    const auto refuse = [&](const std::string& why) { throw UsageError("-s " + Quoted(value) + ": " + why); };
    std::size_t at = 0;
    // The loop runs once more when a comma ends the value, so "1," yields an empty item and is
    // refused, as is an empty value. For "1-3,7" the items are "1-3" and "7".
    do {
      const std::size_t comma = std::min(value.find(',', at), value.size());
      const std::string item = value.substr(at, comma - at);
      at = comma + 1;
      const std::size_t dash = item.find('-');
      std::int64_t first = 0;
      std::int64_t last = 0;
      // A single number is a range of one. Only the first dash splits, so "1-2-3" fails on its
      // second half, "2-3".
      const bool read = dash == std::string::npos
                            ? ReadWhole(item, first) && (last = first, true)
                            : ReadWhole(item.substr(0, dash), first) && ReadWhole(item.substr(dash + 1), last);
      if (!read || first < 1 || last > kLast) {
        refuse("song numbers are whole numbers from 1 to " + std::to_string(kLast) + ", as 3, 1-3 or 1-3,7");
      }
      if (last < first)
        refuse("the range " + item + " runs downwards (write " + std::to_string(last) + "-" + std::to_string(first) +
               ")");
      // Tested before anything is stored, so a huge range costs no memory. The total covers all -s
      // values, repeats included: 1-100000 passes alone, 1-100001 does not.
      if (last - first >= kMostSelectedSongs ||
          static_cast<std::int64_t>(songs.size()) + last - first >= kMostSelectedSongs)
        refuse("more than " + std::to_string(kMostSelectedSongs) + " songs");
      // The 64-bit counter can step past the largest 32-bit song number, which ends the loop
      // without overflow.
      for (std::int64_t song = first; song <= last; ++song) songs.push_back(static_cast<std::int32_t>(song));
    } while (at <= value.size());
  }
  return songs;
}

}  // namespace melotar
