#pragma once
// Where the programs put what must not outlive them: the folder named by
// TMPDIR when it is a directory, else /tmp.
#include <filesystem>

#include "platform/FileAccess.h"

namespace melotar {

std::filesystem::path TemporaryFolder();

// A file without a name in the temporary folder, open for reading and
// writing: nothing is left behind, whatever ends the program. Raises
// RunTimeError when it cannot be made.
FileHandle CreateUnnamedTemporaryFile();

}  // namespace melotar
