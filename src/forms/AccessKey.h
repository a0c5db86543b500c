#pragma once
// Captions with access letters: "&x" marks x; "&&" is a literal "&".
#include <string>
#include <string_view>

namespace melotar::forms {

// The marked letter in upper case, or 0 when there is none.
char accessLetterOf(std::string_view caption);
// The caption as shown: markers removed.
std::string shownCaption(std::string_view caption);
// Position of the marked letter in shownCaption, or -1.
int accessPositionOf(std::string_view caption);

}  // namespace melotar::forms
