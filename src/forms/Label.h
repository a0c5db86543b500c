#pragma once
// A label: shows its caption row by row. A CR (byte 13) starts a new row,
// unless the label shows data whose bytes are all glyphs (see below); a
// row longer than the label's width wraps at blanks (or is cut where a word
// is wider than the label); rows beyond the label's height are not shown.
// Labels never take the focus; their access letter moves the focus to the
// next control in the focus order.
#include <string>
#include <vector>

#include "forms/Control.h"

namespace melotar::forms {

class Label : public Control {
 public:
  using Control::Control;

  // The caption laid out into rows as drawn (access markers removed), at
  // most the label's height rows, each at most its width.
  std::vector<std::string> captionRows() const;

  // Whether "&" marks an access letter (the default). A label that shows
  // data (a title, a file name) turns it off so an "&" shows as typed.
  bool useMnemonic() const { return useMnemonic_; }
  void setUseMnemonic(bool use);

  // Whether the caption is a file name, shown in CP437 glyphs where it is
  // UTF-8 (the caption itself keeps the real name). A file name's glyphs are
  // always drawn as glyphs (below).
  void setShowsFileName(bool shows);

  // Whether bytes below 32 are glyphs (13 a note, 10 a circle), drawn in
  // their cells and never taken as row breaks: for labels that show data
  // (a title, a music line). Off by default: a CR starts a new row.
  void setControlBytesAsGlyphs(bool asGlyphs);

  char accessLetter() const override;
  void draw(Painter& painter) const override;

 private:
  bool useMnemonic_ = true;
  bool showsFileName_ = false;
  bool controlBytesAsGlyphs_ = false;
};

}  // namespace melotar::forms
