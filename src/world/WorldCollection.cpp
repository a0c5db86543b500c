#include "world/WorldCollection.h"

#include <system_error>

#include "common/RunTimeError.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"

namespace melotar::world {

std::optional<ArchivePath> SplitArchivePath(const std::filesystem::path& path) {
  std::filesystem::path prefix;
  for (auto part = path.begin(); part != path.end(); ++part) {
    prefix /= *part;
    if (std::next(part) == path.end() || !IsArchiveFileName(prefix)) continue;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(prefix, ec)) continue;
    std::filesystem::path member;
    for (auto rest = std::next(part); rest != path.end(); ++rest) member /= *rest;
    return ArchivePath{prefix, member.generic_string()};
  }
  return std::nullopt;
}

bool IsPlayableWorldPath(const std::filesystem::path& path) { return IsWorldFileName(path) || IsArchiveFileName(path); }

std::string PlayerCollectionFromBytes(std::string_view worldBytes, std::string_view fileTitle,
                                      const std::string& dateText, const std::string& timeText) {
  if (worldBytes.empty()) throw WorldNotPlayable("it is empty");
  return MakePlayerCollection(worldBytes, fileTitle, dateText, timeText).text;
}

std::string PlayerCollectionText(const std::filesystem::path& path, const std::string& dateText,
                                 const std::string& timeText, const OpenWorldFile& openWorld) {
  std::string bytes;
  try {
    if (const std::optional<ArchivePath> inArchive = SplitArchivePath(path)) {
      bytes = ReadArchiveWorld(inArchive->archive.string(), inArchive->member);
    } else if (IsArchiveFileName(path)) {
      // An archive opened as a collection gives the songs of all its worlds.
      ArchiveCollection collection(path.stem().string(), dateText, timeText);
      ArchiveVisitor visitor;
      int worlds = 0;
      visitor.world = [&](const std::string& member, std::string_view worldBytes) {
        collection.addWorld(member, worldBytes);
        ++worlds;
      };
      visitor.problem = [](const std::string&, const std::string&) {};
      ReadArchiveWorlds(path.string(), visitor);
      if (worlds == 0) throw WorldNotPlayable("it holds no world that can be read");
      return collection.text();
    } else {
      // Only a regular file is read: a FIFO of that name would block.
      const std::unique_ptr<ByteSource> source = openWorld(path.string());
      if (!source) throw WorldNotPlayable("not a regular file");
      bytes = ReadWholeWorld(*source);
    }
  } catch (const WorldNotPlayable&) {
    throw;
  } catch (const RunTimeError&) {
    throw;  // the file's own error, reported as for a collection
  } catch (const std::runtime_error& error) {
    throw WorldNotPlayable(error.what());
  }
  return PlayerCollectionFromBytes(bytes, path.stem().string(), dateText, timeText);
}

}  // namespace melotar::world
