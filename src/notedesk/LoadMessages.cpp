#include "notedesk/LoadMessages.h"

#include <algorithm>
#include <filesystem>

#include "common/Cp437.h"
#include "forms/MessageBox.h"

namespace melotar::notedesk {
namespace {

// Rows of the box start at a CR; a name that holds control bytes shows them
// as glyphs instead, its parts then running on in one paragraph.
void ShowRows(forms::Application& app, const std::string& first, const std::string& second) {
  const bool plain =
      std::none_of(second.begin(), second.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (plain) {
    forms::messageBox(app, first + "\r" + second);
  } else {
    forms::messageBox(app, first + " " + second, "", forms::MessageText::AllGlyphs);
  }
}

std::string ShownName(const std::string& path) {
  return fileNameForScreen(std::filesystem::path(path).filename().string());
}

}  // namespace

void ShowLoadError(forms::Application& app, const std::string& path, const std::string& reason) {
  ShowRows(app, "Error in program!", ShownName(path) + ": " + reason);
}

void ShowLoadNotes(forms::Application& app, const std::string& path, bool noMusic,
                   const std::vector<std::string>& skipped) {
  if (noMusic) {
    ShowRows(app, "Nothing to list:", ShownName(path) + " holds no music.");
  } else if (!skipped.empty()) {
    std::string text = fileNameForScreen(skipped.front());
    if (skipped.size() > 1) text += " (and " + std::to_string(skipped.size() - 1) + " more)";
    ShowRows(app, "Left out of " + ShownName(path) + ":", text);
  }
}

}  // namespace melotar::notedesk
