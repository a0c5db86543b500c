/*
 * Turns what a player opens into the text of one collection, held in memory. A path is first
 * tested for an archive inside it; its bytes then come from an archive member, from a whole
 * archive gathered world by world, or from a plain file read through the caller's opener. Single
 * worlds end in PlayerCollectionFromBytes, while a whole archive returns its own text. Read
 * failures leave as WorldNotPlayable, except a RunTimeError met while opening a path.
 */
#include "world/WorldCollection.h"

#include <system_error>

#include "common/RunTimeError.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"

namespace melotar::world {

// Grows the path part by part and stops at the first archive that is a regular file:
// "games/GAME.ZIP/sub/TOWN.ZZT" gives the archive "games/GAME.ZIP" and the member "sub/TOWN.ZZT".
std::optional<ArchivePath> SplitArchivePath(const std::filesystem::path& path) {
  std::filesystem::path prefix;
  for (auto part = path.begin(); part != path.end(); ++part) {
    prefix /= *part;
    // The last part is never taken, so "GAME.ZIP" alone is no member path and stays an archive to
    // open whole.
    if (std::next(part) == path.end() || !IsArchiveFileName(prefix)) continue;
    std::error_code ec;
    // A folder named like an archive is passed over, and the error code form makes a failed lookup
    // count as no file instead of throwing.
    if (!std::filesystem::is_regular_file(prefix, ec)) continue;
    std::filesystem::path member;
    for (auto rest = std::next(part); rest != path.end(); ++rest) member /= *rest;
    return ArchivePath{prefix, member.generic_string(), std::nullopt, std::nullopt};
  }
  return std::nullopt;
}

bool IsPlayableWorldPath(const std::filesystem::path& path) { return IsWorldFileName(path) || IsArchiveFileName(path); }

std::string PlayerCollectionFromBytes(std::string_view worldBytes, std::string_view fileTitle,
                                      const std::string& dateText, const std::string& timeText,
                                      const std::function<void()>& heartbeat) {
  if (worldBytes.empty()) throw WorldNotPlayable("it is empty");
  return MakePlayerCollection(worldBytes, fileTitle, dateText, timeText, heartbeat).text;
}

namespace {

std::string ReadMember(const ArchivePath& member, const std::function<void()>& heartbeat) {
  if (member.inside) {
    const std::string inner = ReadArchiveInArchive(member.archive.string(), *member.inside);
    return ReadArchiveWorldInBytes(inner, ArchiveMember{member.member, 0, member.place.value_or(0)});
  }
  if (!member.place) return ReadArchiveWorld(member.archive.string(), member.member, heartbeat);
  return ReadArchiveWorld(member.archive.string(), ArchiveMember{member.member, 0, *member.place}, heartbeat);
}

}  // namespace

std::string PlayerCollectionText(const ArchivePath& member, const std::string& dateText, const std::string& timeText,
                                 const std::function<void()>& heartbeat) {
  std::string bytes;
  try {
    bytes = ReadMember(member, heartbeat);
  } catch (const std::runtime_error& error) {
    throw WorldNotPlayable(error.what());
  }
  return PlayerCollectionFromBytes(bytes, std::filesystem::path(member.member).stem().string(), dateText, timeText,
                                   heartbeat);
}

std::string PlayerCollectionText(const std::filesystem::path& path, const std::string& dateText,
                                 const std::string& timeText, const OpenWorldFile& openWorld,
                                 std::vector<std::string>* skipped, const std::function<void()>& heartbeat) {
  std::string bytes;
  try {
    // Tested before the plain archive case: "GAME.ZIP/INNER.ZIP" also ends in .zip, but is a
    // member of GAME.ZIP and not a file on disk.
    if (const std::optional<ArchivePath> inArchive = SplitArchivePath(path)) {
      bytes = ReadMember(*inArchive, heartbeat);
    } else if (IsArchiveFileName(path)) {
      // An archive opened as a collection gives the songs of all its worlds.
      ArchiveCollection collection(path.stem().string(), dateText, timeText);
      ArchiveVisitor visitor;
      visitor.heartbeat = heartbeat;
      int worlds = 0;
      std::string firstProblem;
      visitor.world = [&](const ArchiveMember& member, std::string_view worldBytes) {
        collection.addWorld(member.name, worldBytes, heartbeat);
        ++worlds;
      };
      visitor.problem = [&](const std::string& member, const std::string& problem) {
        const std::string line = member.empty() ? problem : member + ": " + problem;
        if (firstProblem.empty()) firstProblem = line;
        if (skipped) skipped->push_back(line);
      };
      ReadArchiveWorlds(path.string(), visitor);
      // Problems fail the call only when no world was added; otherwise they just go to `skipped`.
      if (worlds == 0) throw WorldNotPlayable(firstProblem.empty() ? std::string(kNoWorldInArchive) : firstProblem);
      return collection.text();
    } else {
      // Only a regular file is read: a FIFO of that name would block.
      const std::unique_ptr<ByteSource> source = openWorld(path.string());
      if (!source) throw WorldNotPlayable("not a regular file");
      bytes = ReadWholeWorld(*source);
    }
  } catch (const WorldNotPlayable&) {
    // WorldNotPlayable is itself a runtime_error, so it needs this earlier handler to leave
    // unchanged instead of being wrapped again by the last one.
    throw;
  } catch (const RunTimeError&) {
    throw;  // the file's own error, reported as for a collection
  } catch (const std::runtime_error& error) {
    throw WorldNotPlayable(error.what());
  }
  return PlayerCollectionFromBytes(bytes, path.stem().string(), dateText, timeText, heartbeat);
}

}  // namespace melotar::world
