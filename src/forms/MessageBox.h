#pragma once
// A modal message box: the text (wrapped over as many rows as it needs), an
// "OK" button, centred on the screen. Returns when OK is pressed (Enter,
// Space, Esc, Alt+O or a click). The box is a form of the application,
// created on first use and reused.
#include <string>

#include "forms/Application.h"

namespace melotar::forms {

// How the text's bytes below 32 are taken: CR starts a row, or every byte
// is a glyph (a text that holds a file name, where 13 is the note).
enum class MessageText { RowsAtCr, AllGlyphs };

void messageBox(Application& app, const std::string& text, const std::string& title = "",
                MessageText kind = MessageText::RowsAtCr);

}  // namespace melotar::forms
