#include "forms/PathText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace melotar::forms {

namespace fs = std::filesystem;

namespace {

std::string lowered(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string resolvePath(const std::string& base, const std::string& path) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(base) / p;
  std::string text = p.lexically_normal().generic_string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::string("/") : text;
}

std::string currentPath() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return resolvePath("/", error ? std::string("/") : here.generic_string());
}

void sortIgnoringCase(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lowered(a);
    const std::string lb = lowered(b);
    return la != lb ? la < lb : a < b;
  });
}

}  // namespace melotar::forms
