/*
 * Shows a text in a modal form that is looked up by name, built on the first call and then reused.
 * Later calls only replace the title, text, sizes and focus, so anything that varies by call must
 * be set after the creation block.
 */
#include "forms/MessageBox.h"

#include <algorithm>

#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/TextLayout.h"

namespace melotar::forms {

namespace {

constexpr const char* kFormName = "MessageBox";
constexpr int kWidestText = 60;
constexpr int kButtonWidth = 8;

}  // namespace

void messageBox(Application& app, const std::string& text, const std::string& title, MessageText kind) {
  Form* form = app.findForm(kFormName);
  if (form == nullptr) {
    form = &app.addForm(kFormName);
    form->setBorderStyle(kBorderFixedDouble);
    form->setMinButton(false);
    form->setColors({0, 7});
    Label& label = form->add<Label>("lblMessage");
    // An "&" in the message is shown as it stands, not taken as an access marker.
    label.setUseMnemonic(false);
    CommandButton& ok = form->add<CommandButton>("cmdOk");
    ok.setCaption("&OK");
    ok.setDefault(true);
    ok.setCancel(true);
    ok.onClick = [form] { form->hide(); };
  }
  int widest = 0;
  const bool allGlyphs = kind == MessageText::AllGlyphs;
  const auto rows = layoutRows(text, kWidestText, -1, allGlyphs ? RowBreaks::WrapOnly : RowBreaks::AtLineEnds);
  for (const RowSpan& row : rows) widest = std::max(widest, row.length);
  const int rowCount = static_cast<int>(rows.size());
  // The widest of text, title and button decides: a 20-cell text under a 5-byte title gives
  // max(22, 9, 12) = 22.
  const int clientWidth = std::max({widest + 2, static_cast<int>(title.size()) + 4, kButtonWidth + 4});
  const int clientHeight = rowCount + 5;  // blank, text, blank, three-row button
  // A box taller than the screen starts at row 0, keeping its first text rows visible.
  const Rect outer{std::max(0, (TextScreen::kRows - clientHeight - 2) / 2), (TextScreen::kCols - clientWidth - 2) / 2,
                   clientHeight + 2, clientWidth + 2};
  form->setCaption(title);
  form->setRect(outer);
  auto* label = form->find<Label>("lblMessage");
  label->setRect({1, 1, rowCount, clientWidth - 2});
  label->setControlBytesAsGlyphs(allGlyphs);
  label->setCaption(text);
  auto* ok = form->find<CommandButton>("cmdOk");
  ok->setRect({rowCount + 2, (clientWidth - kButtonWidth) / 2, 3, kButtonWidth});
  ok->setFocus();
  form->showModal();
}

}  // namespace melotar::forms
