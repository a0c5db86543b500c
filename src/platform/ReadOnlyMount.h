#pragma once
// Whether a path lies on a file system mounted read-only, so that a refused
// write can say so instead of "permission denied".
#include <string>

namespace melotar {

// `path`, or where it would be made (the nearest folder above it that
// exists), is on a read-only mount.
bool OnReadOnlyFileSystem(const std::string& path);

}  // namespace melotar
