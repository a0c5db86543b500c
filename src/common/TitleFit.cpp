#include "common/TitleFit.h"

namespace melotar {
namespace {

constexpr std::string_view kSeparator = ": ";
// Cut to `width` with the mark in its last cell; blanks before the mark go,
// so that it reads as the end of a word.
std::string Cut(std::string_view text, std::size_t width, char mark) {
  if (text.size() <= width) return std::string(text);
  if (mark == 0) return std::string(text.substr(0, width));
  if (width == 0) return {};
  std::string cut(text.substr(0, width - 1));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + mark;
}

}  // namespace

std::string FitSongTitle(std::string_view title, std::size_t width, char cutMark) {
  if (title.size() <= width) return std::string(title);
  const std::size_t separator = title.rfind(kSeparator);
  if (separator == std::string_view::npos || separator == 0) return Cut(title, width, cutMark);
  const std::string_view object = title.substr(separator + kSeparator.size());
  // At least one character of the part before and its mark.
  constexpr std::size_t kShortestCutPart = 2;
  if (object.size() + kSeparator.size() + kShortestCutPart > width) return Cut(object, width, cutMark);
  const std::size_t before = width - object.size() - kSeparator.size();
  return Cut(title.substr(0, separator), before, cutMark) + std::string(kSeparator) + std::string(object);
}

}  // namespace melotar
