#include "melotar/RenderInputs.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "common/RunTimeError.h"
#include "melotar/CliCommands.h"
#include "melotar/ErrorText.h"
#include "platform/FileAccess.h"
#include "platform/LocalTime.h"
#include "platform/WorldFile.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldCollection.h"
#include "world/WorldFileNames.h"

namespace melotar {
namespace {

bool IsTunFileName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".tun";
}

bool IsRenderableFileName(const std::filesystem::path& path) {
  return IsTunFileName(path) || world::IsWorldFileName(path) || world::IsArchiveFileName(path);
}

// The files of a folder that render takes, sorted by name; with `recursive`
// those of its sub-folders as well, each folder's after the files beside it.
std::vector<std::filesystem::path> FolderInputs(const std::filesystem::path& folder, bool recursive) {
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    if (it->is_directory(kind)) {
      // A link to a folder is not followed: one to a folder above would
      // never end.
      if (recursive && !it->is_symlink(kind)) folders.push_back(it->path());
    } else if (IsRenderableFileName(it->path()) && it->is_regular_file(kind)) {
      files.push_back(it->path());
    }
  }
  if (error) throw CommandFailure(folder.string() + ": " + error.message());
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::filesystem::path& sub : folders) {
    for (std::filesystem::path& file : FolderInputs(sub, true)) files.push_back(std::move(file));
  }
  return files;
}

void RequireInput(const std::string& path) {
  try {
    RequireReadableInput(path);
  } catch (const RunTimeError& error) {
    throw CommandFailure(ErrorLine(error));
  } catch (const Refusal& error) {
    throw CommandFailure(error.what());
  }
}

// The collection the players make of a world: a world file, or a member of
// an archive.
RenderInput WorldInput(const std::string& shownAs, const std::string& world,
                       const std::function<std::string(const std::string&, const std::string&)>& makeText) {
  const auto [dateText, timeText] = LocalDateAndTime();
  RenderInput input;
  input.shownAs = shownAs;
  input.world = world;
  input.madeOfWorld = true;
  try {
    input.collection = CollectionSource::Held(makeText(dateText, timeText), shownAs);
  } catch (const world::WorldNotPlayable& error) {
    throw CommandFailure(shownAs + ": " + error.what());
  } catch (const RunTimeError& error) {
    throw CommandFailure(ErrorLine(error));
  }
  return input;
}

RenderInput MemberInput(const world::ArchivePath& member, const std::string& shownAs) {
  return WorldInput(shownAs, std::filesystem::path(member.member).stem().string(),
                    [&](const std::string& dateText, const std::string& timeText) {
                      return world::PlayerCollectionText(member, dateText, timeText);
                    });
}

// Every world of an archive, from one walk: each world's collection is made
// when the walk hands over its bytes. The archive's first problem (a member
// that cannot be read, no world at all) refuses the archive.
void AddArchive(const std::filesystem::path& archive, const ArchiveWalker& walkArchive,
                std::vector<RenderInput>& inputs) {
  RequireInput(archive.string());
  std::vector<std::string> problems;
  std::vector<RenderInput> worlds;
  world::ArchiveVisitor visitor;
  visitor.world = [&](const world::ArchiveMember& member, std::string_view bytes) {
    if (!problems.empty()) return;
    const std::string stem = std::filesystem::path(member.name).stem().string();
    // Shown through the archive: a member's name is never a path on disk.
    worlds.push_back(WorldInput(archive.string() + "/" + member.name, stem,
                                [&](const std::string& dateText, const std::string& timeText) {
                                  return world::PlayerCollectionFromBytes(bytes, stem, dateText, timeText);
                                }));
  };
  visitor.problem = [&](const std::string& member, const std::string& problem) {
    problems.push_back(member.empty() ? problem : member + ": " + problem);
  };
  walkArchive(archive.string(), visitor);
  if (!problems.empty()) throw CommandFailure(archive.string() + ": " + problems.front());
  if (worlds.empty()) throw CommandFailure(archive.string() + ": it holds no world");
  for (RenderInput& input : worlds) inputs.push_back(std::move(input));
}

void AddFile(const std::filesystem::path& file, const ArchiveWalker& walkArchive, std::vector<RenderInput>& inputs) {
  if (world::IsArchiveFileName(file)) return AddArchive(file, walkArchive, inputs);
  // A world named through its archive, as the players name it: "game.zip/TOWN.ZZT".
  if (const std::optional<world::ArchivePath> member = world::SplitArchivePath(file)) {
    inputs.push_back(MemberInput(*member, file.string()));
    return;
  }
  RequireInput(file.string());
  if (world::IsWorldFileName(file)) {
    inputs.push_back(
        WorldInput(file.string(), file.stem().string(), [&](const std::string& dateText, const std::string& timeText) {
          return world::PlayerCollectionText(file, dateText, timeText, OpenWorldIfRegular);
        }));
    return;
  }
  RenderInput input;
  input.shownAs = file.string();
  input.world = file.stem().string();
  input.collection = file.string();
  inputs.push_back(std::move(input));
}

}  // namespace

std::vector<RenderInput> GatherRenderInputs(const std::vector<std::string>& given, bool recursive,
                                            const ArchiveWalker& walkArchive) {
  std::vector<RenderInput> inputs;
  for (const std::string& name : given) {
    if (name == "-") {
      RenderInput input;
      input.shownAs = "-";
      input.world = "-";
      input.collection = CollectionSource::Given(name);
      inputs.push_back(std::move(input));
      continue;
    }
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
      const std::vector<std::filesystem::path> files = FolderInputs(name, recursive);
      if (files.empty()) throw CommandFailure(name + ": holds no TUN file, world or ZIP archive");
      for (const std::filesystem::path& file : files) AddFile(file, walkArchive, inputs);
      continue;
    }
    AddFile(name, walkArchive, inputs);
  }
  return inputs;
}

}  // namespace melotar
