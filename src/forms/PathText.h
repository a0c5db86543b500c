#pragma once
// Paths as the directory and file lists show them, and their sort order.
#include <string>
#include <vector>

namespace melotar::forms {

// `path` made absolute against `base` and normalised: "/" separated, no
// "." or ".." parts, no trailing "/" except for the root "/".
std::string resolvePath(const std::string& base, const std::string& path);
// The process's current directory in that form.
std::string currentPath();
// Sorts names by their lower-case form, then by the names themselves.
void sortIgnoringCase(std::vector<std::string>& names);

}  // namespace melotar::forms
