/*
 * Lays a caption out into rows and paints them cell by cell. Drawing and captionRows share one
 * layout function, so the rows reported are the rows painted. The three display flags choose which
 * text is laid out and whether line ends break rows.
 */
#include "forms/Label.h"

#include "common/Cp437.h"
#include "forms/AccessKey.h"
#include "forms/Painter.h"
#include "forms/TextLayout.h"

namespace melotar::forms {

namespace {

// The caption as drawn: a label that shows data is laid out in place, so a
// caption of megabytes costs only the rows the label shows.
struct LaidOut {
  std::string mnemonicShown;  // the caption as shown, where that differs from it
  std::string_view shown;
  int accent = -1;
  std::vector<RowSpan> rows;
};

// The file name flag wins over the mnemonic flag, so an "&" in a file name is not treated as a
// marker. Without a mnemonic the accent stays -1, which matches no position.
LaidOut layOut(const std::string& caption, bool useMnemonic, bool fileName, bool controlBytesAsGlyphs,
               const Rect& rect) {
  LaidOut laid;
  if (fileName) {
    laid.mnemonicShown = fileNameForScreen(caption);
    laid.shown = laid.mnemonicShown;
  } else if (useMnemonic) {
    laid.mnemonicShown = shownCaption(caption);
    laid.shown = laid.mnemonicShown;
    laid.accent = accessPositionOf(caption);
  } else {
    laid.shown = caption;
  }
  const RowBreaks breaks = fileName || controlBytesAsGlyphs ? RowBreaks::WrapOnly : RowBreaks::AtLineEnds;
  // Passing the height as the row limit stops the layout early; a negative height counts as 0.
  laid.rows = layoutRows(laid.shown, rect.width, std::max(0, rect.height), breaks);
  return laid;
}

}  // namespace

std::vector<std::string> Label::captionRows() const {
  const LaidOut laid = layOut(caption(), useMnemonic_, showsFileName_, controlBytesAsGlyphs_, rect());
  std::vector<std::string> rows;
  for (const RowSpan& span : laid.rows)
    rows.emplace_back(laid.shown.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length)));
  return rows;
}

void Label::setShowsFileName(bool shows) {
  showsFileName_ = shows;
  refresh();
}

void Label::setControlBytesAsGlyphs(bool asGlyphs) {
  controlBytesAsGlyphs_ = asGlyphs;
  refresh();
}

void Label::setUseMnemonic(bool use) {
  useMnemonic_ = use;
  refresh();
}

// A zero byte matches no letter, so pressAccessLetter passes this label over.
char Label::accessLetter() const { return useMnemonic_ ? Control::accessLetter() : '\0'; }

void Label::draw(Painter& painter) const {
  const ColorPair colors = this->colors();
  painter.fill({0, 0, rect().height, rect().width}, ' ', colors);
  const LaidOut laid = layOut(caption(), useMnemonic_, showsFileName_, controlBytesAsGlyphs_, rect());
  ColorPair accent = colors;
  accent.foreground = accentForeground(colors.foreground);
  for (std::size_t row = 0; row < laid.rows.size(); ++row) {
    const RowSpan& span = laid.rows[row];
    for (int i = 0; i < span.length; ++i) {
      // The accent is a position in the whole shown text, not in a row: column 2 of a row starting
      // at 10 is compared as 12.
      const int at = span.start + i;
      painter.put(static_cast<int>(row), i, static_cast<std::uint8_t>(laid.shown[static_cast<std::size_t>(at)]),
                  at == laid.accent ? accent : colors);
    }
  }
}

}  // namespace melotar::forms
