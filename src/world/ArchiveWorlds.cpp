#include "world/ArchiveWorlds.h"

#include <stdexcept>

#include "world/ArchiveWalk.h"

namespace melotar::world {

int ReadArchiveWorlds(const std::string& archivePath, const ArchiveVisitor& visitor) {
  return WalkArchive(archivePath, visitor, {});
}

std::vector<ArchiveMember> ListArchiveWorlds(const std::string& archivePath, std::vector<std::string>* problems,
                                             std::vector<ArchiveMember>* archives) {
  std::vector<ArchiveMember> members;
  ArchiveVisitor visitor;
  visitor.member = [&](const ArchiveMember& member) { members.push_back(member); };
  if (archives) visitor.archive = [archives](const ArchiveMember& member) { archives->push_back(member); };
  visitor.problem = [&](const std::string& member, const std::string& problem) {
    if (problems) problems->push_back(member.empty() ? problem : member + ": " + problem);
  };
  WalkArchive(archivePath, visitor, {});
  return members;
}

namespace {

// Walks the archive up to the first member `matches` takes and reads it.
std::string ReadFirst(const std::string& archivePath, const std::string& name,
                      const std::function<bool(const ArchiveMember&)>& matches,
                      const std::function<void()>& heartbeat) {
  std::string found;
  std::string problem = "no world " + name + " in it";
  bool read = false;
  bool met = false;
  ArchiveVisitor visitor;
  visitor.heartbeat = heartbeat;
  visitor.world = [&](const ArchiveMember&, std::string_view bytes) {
    found.assign(bytes);
    read = true;
  };
  visitor.problem = [&](const std::string& member, const std::string& text) {
    if (met) return;
    if (member == name) {
      problem = member + ": " + text;
      met = true;
    } else if (member.empty() && text != kNoWorldInArchive) {
      problem = text;
    }
  };
  ArchiveWalk walk;
  walk.wanted = [&](const ArchiveMember& member) {
    if (!matches(member)) return false;
    met = true;
    return true;
  };
  walk.done = [&] { return met; };
  WalkArchive(archivePath, visitor, walk);
  if (!read) throw std::runtime_error(problem);
  return found;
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

std::string ReadArchiveWorld(const std::string& archivePath, const std::string& member) {
  return ReadArchiveWorld(archivePath, member, {});
}

}  // namespace melotar::world
