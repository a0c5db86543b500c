/*
 * Turns a caption with "&" marks into its shown text and the place of its access letter. The three
 * public functions each parse the caption afresh and take their part of the result, so nothing is
 * kept between calls.
 */
#include "forms/AccessKey.h"

#include <cctype>

#include "common/AsciiText.h"

namespace melotar::forms {

namespace {

// Walks the caption once: the shown text and where the marked letter lands.
struct Parsed {
  std::string shown;
  int accessPosition = -1;
};

Parsed parse(std::string_view caption) {
  Parsed parsed;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '&' && i + 1 < caption.size()) {
      ++i;
      // The first mark wins; later ones only lose their "&". "A&&B &Cd" shows "A&B Cd" with
      // position 4, counted in the shown text. A lone "&" at the end is dropped.
      if (caption[i] != '&' && parsed.accessPosition < 0) {
        parsed.accessPosition = static_cast<int>(parsed.shown.size());
      }
      parsed.shown += caption[i];
    } else if (c != '&') {
      parsed.shown += c;
    }
  }
  return parsed;
}

}  // namespace

char accessLetterOf(std::string_view caption) {
  const Parsed parsed = parse(caption);
  if (parsed.accessPosition < 0) return 0;
  const auto c = static_cast<unsigned char>(parsed.shown[static_cast<std::size_t>(parsed.accessPosition)]);
  if (c >= 0x80 || !std::isalnum(c)) return 0;
  return asciiUpper(static_cast<char>(c));
}

std::string shownCaption(std::string_view caption) { return parse(caption).shown; }

int accessPositionOf(std::string_view caption) { return parse(caption).accessPosition; }

}  // namespace melotar::forms
