#pragma once
// The one layout of every program's --help: the usage line, what the program
// or command does, then sections of two-column rows ("Options:", "Commands:")
// and a closing line. Rows wrap at 79 columns under their description.
#include <string>
#include <vector>

namespace melotar {

struct HelpRow {
  std::string name;  // "-o, --output FILE"
  std::string text;  // what it does
};

struct HelpSection {
  std::string heading;  // "Options"
  std::vector<HelpRow> rows;
};

struct HelpPage {
  std::string usage;        // after "Usage: ": "melotar render [OPTIONS] FILE"
  std::string description;  // one paragraph or more, each line ended by "\n"
  std::vector<HelpSection> sections;
  std::string footer;  // a closing paragraph; may be empty
};

std::string HelpText(const HelpPage& page);

// The two rows every program has.
HelpRow HelpOptionRow();
HelpRow VersionOptionRow();

// "1 song", "2 songs": a count with the word in the number it takes.
std::string Counted(long long count, const std::string& one, const std::string& many);

}  // namespace melotar
