/*
 * Builds the help text from top to bottom: usage, description, sections, footer, with a blank line
 * before each part that is present. Descriptions, footers and row texts go through the same word
 * wrapping, and each section works out its own column from its row names. Widths are counted in
 * bytes.
 */
#include "common/HelpLayout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace melotar {
namespace {

constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kIndent = 2;
// A longer name does not widen the column for the other rows; it gets a line to itself, with its
// text starting on the next one.
constexpr std::size_t kWidestNameColumn = 28;

// `text` broken at blanks into lines of at most `width` characters (a word
// longer than that stands alone).
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    // Steps over the blank. After the last word this passes the end of the text, which ends the
    // loop.
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // Empty text still gives one empty line, so blank lines between paragraphs survive and a row
  // without text still prints its name.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Each line of `text` wrapped on its own, so lines already short stay as
// they are.
std::string Paragraphs(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    for (const std::string& line : Wrapped(text.substr(at, end - at), kLineWidth)) out += line + "\n";
    at = end + 1;
  }
  return out;
}

void AppendSection(std::string& out, const HelpSection& section) {
  std::size_t nameWidth = 0;
  for (const HelpRow& row : section.rows) {
    if (row.name.size() <= kWidestNameColumn) nameWidth = std::max(nameWidth, row.name.size());
  }
  const std::size_t column = kIndent + nameWidth + 2;
  out += "\n" + section.heading + ":\n";
  for (const HelpRow& row : section.rows) {
    std::string line = std::string(kIndent, ' ') + row.name;
    if (line.size() + 2 > column) {
      out += line + "\n";
      line.clear();
    }
    for (const std::string& part : Wrapped(row.text, kLineWidth - column)) {
      // Pads the name out to the column on the first pass. Later passes start from an empty line,
      // so the same call indents the wrapped text under the first part.
      line.resize(column, ' ');
      out += line + part + "\n";
      line.clear();
    }
  }
}

}  // namespace

std::string HelpText(const HelpPage& page) {
  std::string out = "Usage: " + page.usage + "\n";
  if (!page.description.empty()) out += "\n" + Paragraphs(page.description);
  for (const HelpSection& section : page.sections) AppendSection(out, section);
  if (!page.footer.empty()) out += "\n" + Paragraphs(page.footer);
  return out;
}

HelpRow HelpOptionRow() { return {"-h, --help", "Show this help and exit"}; }
HelpRow VersionOptionRow() { return {"    --version", "Show the version and exit"}; }

std::string Counted(long long count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace melotar
