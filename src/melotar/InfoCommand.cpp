#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "common/VisibleText.h"
#include "melotar/ArchiveExtract.h"
#include "melotar/CliCommands.h"
#include "melotar/CollectionInfo.h"
#include "melotar/ErrorText.h"
#include "melotar/InputFile.h"
#include "melotar/ProgressBar.h"
#include "melotar/WorldInfo.h"
#include "music/SongLibrary.h"
#include "world/WorldFileNames.h"

namespace melotar {
namespace {

// A world file's kind by its name: a board file or a world.
const char* WorldKindOfName(const std::string& file) {
  return asciiLowerCase(std::filesystem::path(file).extension().string()) == ".brd" ? "board" : "world";
}

// A file that takes longer than this to time shows its progress.
constexpr std::chrono::seconds kProgressAfter{1};

// Describes one file; a failure becomes its error line instead. On a
// terminal, a file that takes long shows its progress on `err`.
CollectionInfo DescribeOrExplain(const std::string& file, Translator translator, std::ostream& err, bool progress) {
  CollectionInfo info;
  try {
    const CollectionSource input = CollectionSource::Given(file);
    std::unique_ptr<ProgressBar> bar;
    const auto showProgress = [&](std::int64_t done, std::int64_t total) {
      if (!bar) bar = std::make_unique<ProgressBar>(err, progress, "info " + VisibleText(file), total, kProgressAfter);
      bar->update(done);
    };
    // The bar's line ends before anything else is written.
    const auto endProgress = [&] {
      if (bar) bar->finish();
    };
    try {
      // Off a terminal nothing is shown, so nothing need be told.
      info = DescribeCollection(input, translator, progress ? InfoProgress(showProgress) : InfoProgress{});
      endProgress();
      info.path = file;
    } catch (const RunTimeError& e) {
      endProgress();
      info.error = ErrorLine(e);
    } catch (const std::exception& e) {
      endProgress();
      info.error = e.what();
    }
  } catch (const RunTimeError& e) {
    info.error = ErrorLine(e);
  }
  info.path = file;
  return info;
}

}  // namespace

int RunInfo(const InfoArgs& args, std::ostream& out, std::ostream& err) {
  const Translator translator = args.engine == "zzt" ? Translator::Zzt : Translator::Jukebox;
  // Collections and worlds, in the order given; an archive gives its worlds.
  // A collection that cannot be read stays in the list with its error.
  std::vector<std::variant<CollectionInfo, WorldInfo>> infos;
  std::vector<std::string> problems;
  for (const std::string& file : args.files) {
    // A world, an archive or a member that cannot be read stays in the list
    // with its error, as a collection does.
    const auto unreadable = [&](const std::string& name, const std::string& line, const char* kind) {
      problems.push_back(line);
      CollectionInfo failed;
      failed.path = name;
      failed.error = line;
      failed.kind = kind;
      infos.emplace_back(std::move(failed));
    };
    if (world::IsArchiveFileName(file)) {
      try {
        RequireReadableInput(file);
      } catch (const RunTimeError& e) {
        unreadable(file, ErrorLine(e), "archive");
        continue;
      } catch (const Refusal& e) {
        unreadable(file, e.what(), "archive");
        continue;
      }
      std::vector<WorldInfo> worlds;
      std::vector<ArchiveProblem> archiveProblems;
      DescribeArchiveWorlds(file, worlds, archiveProblems);
      for (WorldInfo& world : worlds) infos.emplace_back(std::move(world));
      for (const ArchiveProblem& problem : archiveProblems)
        unreadable(problem.file, problem.line, problem.file == file ? "archive" : "archive member");
    } else if (world::IsWorldFileName(file)) {
      try {
        RequireReadableInput(file);
        infos.emplace_back(DescribeWorldFile(file));
      } catch (const RunTimeError& e) {
        unreadable(file, ErrorLine(e), WorldKindOfName(file));
      } catch (const std::exception& e) {
        unreadable(file, e.what(), WorldKindOfName(file));  // names the file already
      }
    } else {
      CollectionInfo info = DescribeOrExplain(file, translator, err, StderrIsTerminal() && !args.verbosity.quiet);
      if (info.error) {
        problems.push_back(*info.error);
      } else if (info.songsHeld > SongLibrary::kMaxSongs && !args.verbosity.quiet) {
        err << "melotar: warning: " << VisibleText(file) << " holds " << info.songsHeld << " songs; jukebox plays only "
            << SongLibrary::kMaxSongs << " (numbers 1 to " << SongLibrary::kMaxSongs << ")\n";
      }
      infos.emplace_back(std::move(info));
    }
  }
  for (const std::string& problem : problems) err << "melotar: " << VisibleText(problem) << "\n";
  // -q: the exit status alone tells whether every file could be read.
  if (args.verbosity.quiet) return problems.empty() ? 0 : kExitFailure;
  if (args.json) out << "[";
  bool first = true;
  for (const auto& entry : infos) {
    const auto* collection = std::get_if<CollectionInfo>(&entry);
    // Text shows a failed collection only by its error line on stderr.
    if (!args.json && collection != nullptr && collection->error) continue;
    if (args.json) out << (first ? "\n " : ",\n ");
    if (!args.json && !first) out << "\n";
    first = false;
    if (collection != nullptr) {
      args.json ? WriteCollectionJson(out, *collection) : WriteInfoText(out, *collection);
    } else {
      const WorldInfo& world = std::get<WorldInfo>(entry);
      args.json ? WriteWorldInfoJson(out, world) : WriteWorldInfoText(out, world);
    }
  }
  if (args.json) out << (first ? "]\n" : "\n]\n");
  return problems.empty() ? 0 : kExitFailure;
}

}  // namespace melotar
