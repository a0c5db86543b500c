/*
 * Lists worlds or reads a single one by handing the archive walk different callbacks. A listing
 * leaves `world` unset, so the walk passes over the data of the members it meets. Reading one
 * member goes through ReadFirst, which ends the walk at the match and returns the bytes or throws
 * std::runtime_error. Files and archives in memory share both routes.
 */
#include "world/ArchiveWorlds.h"

#include <stdexcept>

#include "world/ArchiveWalk.h"

namespace melotar::world {

namespace {

// A walk that lists the worlds met, the archives inside the archive and the
// problems, each problem line naming its member.
ArchiveVisitor ListingVisitor(std::vector<ArchiveMember>& members, std::vector<std::string>* problems,
                              std::vector<ArchiveMember>* archives) {
  ArchiveVisitor visitor;
  // The walk calls this after its checks of kind and overlap but before the one for encryption, so
  // a link is left out of the list while an encrypted world is in it.
  visitor.member = [&members](const ArchiveMember& member) { members.push_back(member); };
  if (archives) visitor.archive = [archives](const ArchiveMember& member) { archives->push_back(member); };
  // Set even when `problems` is null, since the walk calls it without testing it.
  visitor.problem = [problems](const std::string& member, const std::string& problem) {
    if (problems) problems->push_back(member.empty() ? problem : member + ": " + problem);
  };
  return visitor;
}

}  // namespace

int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor) {
  return WalkArchive(archivePath, visitor, {});
}

std::vector<ArchiveMember> ListArchiveWorlds(const std::string& archivePath, std::vector<std::string>* problems,
                                             std::vector<ArchiveMember>* archives) {
  std::vector<ArchiveMember> members;
  // Nothing ends this walk early, so on reaching the archive's end it also reports where directory
  // and local headers disagree.
  WalkArchive(archivePath, ListingVisitor(members, problems, archives), {});
  return members;
}

namespace {

// Walks the archive (a file, or `inMemory` when given) up to the first
// member `matches` takes and reads it; `archives` reads a ZIP member.
std::string ReadFirst(const std::string& archivePath, const std::string& name,
                      const std::function<bool(const ArchiveMember&)>& matches, const std::function<void()>& heartbeat,
                      const std::string_view* inMemory = nullptr, bool archives = false) {
  std::string found;
  std::string problem = "no world " + name + " in it";
  bool read = false;
  bool met = false;
  ArchiveVisitor visitor;
  visitor.heartbeat = heartbeat;
  visitor.world = [&](const ArchiveMember&, std::string_view bytes) {
    // The view points into a buffer local to the walk's handling of this member, so the bytes must
    // be copied here.
    found.assign(bytes);
    read = true;
  };
  visitor.problem = [&](const std::string& member, const std::string& text) {
    if (met) return;
    if (member == name) {
      problem = member + ": " + text;
      met = true;
    } else if (member.empty() && text != kNoWorldInArchive) {
      // Trouble with the archive itself, such as "not a regular file", replaces the default
      // message; a later one replaces an earlier one.
      problem = text;
    }
  };
  ArchiveWalk walk;
  walk.wanted = [&](const ArchiveMember& member) {
    if (!matches(member)) return false;
    met = true;
    return true;
  };
  // Ends the walk before its next header, so later members are not visited.
  walk.done = [&] { return met; };
  walk.readArchives = archives;
  if (inMemory) {
    WalkArchiveBytes(*inMemory, visitor, walk);
  } else {
    WalkArchive(archivePath, visitor, walk);
  }
  if (!read) throw std::runtime_error(problem);
  return found;
}

// `place` counts all members, not just worlds: in readme.txt, a.zzt, a.zzt the two worlds have
// places 1 and 2. Comparing the name as well rejects a place that now holds something else, as
// when the file changed after it was listed.
bool SameMember(const ArchiveMember& met, const ArchiveMember& member) {
  return met.place == member.place && met.name == member.name;
}

}  // namespace

std::string ReadArchiveWorld(const std::string& archivePath, const ArchiveMember& member,
                             const std::function<void()>& heartbeat) {
  return ReadFirst(
      archivePath, member.name,
      [&](const ArchiveMember& met) { return met.place == member.place && met.name == member.name; }, heartbeat);
}

std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member,
                             const std::function<void()>& heartbeat) {
  return ReadFirst(
      archivePath, member, [&](const ArchiveMember& met) { return met.name == member; }, heartbeat);
}

std::string ReadArchiveWorld(const std::string& archivePath, const ArchiveMember& member) {
  return ReadArchiveWorld(archivePath, member, {});
}

std::string ReadArchiveInArchive(const std::string& archivePath, const ArchiveMember& member) {
  // The final `true` lets ZIP-named members reach `wanted`; otherwise the walk passes them by.
  return ReadFirst(
      archivePath, member.name, [&](const ArchiveMember& met) { return SameMember(met, member); }, {}, nullptr, true);
}

std::vector<ArchiveMember> ListArchiveWorldsInBytes(std::string_view archiveBytes, std::vector<std::string>* problems,
                                                    std::vector<ArchiveMember>* archives) {
  std::vector<ArchiveMember> members;
  WalkArchiveBytes(archiveBytes, ListingVisitor(members, problems, archives), {});
  return members;
}

std::string ReadArchiveWorldInBytes(std::string_view archiveBytes, const ArchiveMember& member) {
  // The path is unused when bytes are given. `member` should come from a listing of these same
  // bytes, as its place counts within the inner archive.
  return ReadFirst(
      {}, member.name, [&](const ArchiveMember& met) { return SameMember(met, member); }, {}, &archiveBytes);
}

std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member) {
  return ReadArchiveWorld(archivePath, member, {});
}

}  // namespace melotar::world
