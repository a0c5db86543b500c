#pragma once
// What libarchive's seekable ZIP reader cannot tell: it keys the entries of
// the central directory by their local header, so of several entries that
// point at one local header it keeps one without a word, and it names a
// member by its local header whatever the directory says. The crafted
// archives show both (four entries on one header list one world; a local
// name that differs lists the member under it), and libarchive offers no
// count of the directory's entries. So this reads the directory's entries
// themselves, only their names and local header offsets (found through the
// end record, and the ZIP64 locator and end record when there is one), and
// each local header's name, and says where they disagree. It decides
// nothing: libarchive still reads every member, and an archive this cannot
// make sense of gives no disagreement at all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace melotar::world {

struct DirectoryDisagreement {
  std::string member;   // the name its local header gives, as libarchive lists it
  std::string problem;  // one line: "4 directory entries share its data; read once"
};

// Up to `length` bytes of the archive from `offset` (fewer at its end).
using ReadArchiveBytes = std::function<std::string(std::uint64_t offset, std::size_t length)>;

std::vector<DirectoryDisagreement> DirectoryDisagreements(std::uint64_t archiveBytes, const ReadArchiveBytes& read);

}  // namespace melotar::world
