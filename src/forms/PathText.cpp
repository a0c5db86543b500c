/*
 * Turns paths into one absolute, "/"-separated form, so that the same place is spelled the same
 * way.
 */
#include "forms/PathText.h"

#include <filesystem>
#include <system_error>

namespace melotar::forms {

namespace fs = std::filesystem;

std::string resolvePath(const std::string& base, const std::string& path) {
  fs::path p(path);
  if (p.is_relative()) p = fs::path(base) / p;
  // Works on the text alone, without looking at the disk: "/a/link/.." becomes "/a" even when link
  // is a symbolic link.
  std::string text = p.lexically_normal().generic_string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::string("/") : text;
}

std::string currentPath() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return resolvePath("/", error ? std::string("/") : here.generic_string());
}

}  // namespace melotar::forms
