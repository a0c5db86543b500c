#pragma once
// Paths as the directory and file lists show them.
#include <string>

namespace melotar::forms {

// `path` made absolute against `base` and normalised: "/" separated, no
// "." or ".." parts, no trailing "/" except for the root "/".
std::string resolvePath(const std::string& base, const std::string& path);
// The process's current directory in that form.
std::string currentPath();

}  // namespace melotar::forms
