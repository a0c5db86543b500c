/*
 * Walks one archive through two callbacks and turns each world into a description or a problem
 * line; a world that cannot be described costs only itself, because its exception is caught inside
 * the callback.
 */
#include "melotar/ArchiveExtract.h"

#include <set>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "melotar/InputFile.h"
#include "melotar/OutputFile.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldMusic.h"

namespace melotar {

bool DescribeArchiveWorlds(const std::filesystem::path& archive, std::vector<WorldInfo>& infos,
                           std::vector<ArchiveProblem>& problems) {
  // The caller's list may already hold problems from other archives, so the result is judged by
  // growth, not by emptiness.
  const std::size_t problemsBefore = problems.size();
  world::ArchiveVisitor visitor;
  ArchiveDamageLines damage;
  visitor.world = [&](const world::ArchiveMember& member, std::string_view bytes) {
    // Forgets an earlier failed member, so an unnamed problem that follows this world is told as
    // new damage.
    damage.worldRead();
    try {
      infos.push_back(DescribeWorld(MemberName(archive, member.name), bytes));
      infos.back().archiveMember = true;
    } catch (const std::exception& error) {
      problems.push_back({MemberName(archive, member.name), error.what()});
    }
  };
  visitor.problem = [&](const std::string& member, const std::string& problem) {
    if (!damage.tell(member)) return;
    const std::string name = member.empty() ? archive.string() : MemberName(archive, member);
    problems.push_back({name, name + ": " + problem});
  };
  world::ReadArchiveWorlds(archive.string(), visitor);
  return problems.size() == problemsBefore;
}

}  // namespace melotar
