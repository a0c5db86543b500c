#pragma once
// `melotar extract` and `info` on ZIP archives: the worlds inside are read in
// memory, one TUN file per world (named after the world's file), each the
// bytes tunemine writes for that world unpacked. Damaged archives and members
// are reported and the rest goes on.
#include <filesystem>
#include <ostream>
#include <vector>

#include "melotar/BatchExtract.h"
#include "melotar/WorldInfo.h"

namespace melotar {

// A world, member or archive that could not be read: what it is called
// ("game.zip:TOWN.ZZT", or the archive) and the line that says why.
struct ArchiveProblem {
  std::string file;
  std::string line;
};

// A cut archive fails the member it ends in and then its next header: one
// damage, told once, by the member that names where. `tell` says whether a
// problem the reader reports is to be told.
class ArchiveDamageLines {
 public:
  bool tell(const std::string& member) {
    const bool sameDamage = member.empty() && memberFailed_;
    memberFailed_ = !member.empty();
    return !sameDamage;
  }
  void worldRead() { memberFailed_ = false; }

 private:
  bool memberFailed_ = false;
};

// Describes the worlds of an archive; damage goes to `problems`. Returns
// false when there was any.
bool DescribeArchiveWorlds(const std::filesystem::path& archive, std::vector<WorldInfo>& infos,
                           std::vector<ArchiveProblem>& problems);

}  // namespace melotar
