#include "melotar/render/SplitRender.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "melotar/OutputFile.h"
#include "melotar/render/SongTags.h"
#include "music/SongData.h"
#include "platform/ProcessorCount.h"

namespace melotar::cli {
namespace {

int DigitsOf(std::int32_t number) { return static_cast<int>(std::to_string(number).size()); }

}  // namespace

std::vector<SplitFile> PlanSplit(const RenderRequest& request) {
  const std::string pattern = request.output.string();
  if (pattern == "-") throw std::invalid_argument("--split writes files: -o needs a name with {n} or {title}");
  if (!NamesEverySong(pattern))
    throw std::invalid_argument(pattern + ": --split needs {n} or {title} in the output name");
  CollectionPlayState state;
  const std::vector<IndexedSong> indexed = LoadCollectionAsJukebox(state, request.collectionPath);
  const std::vector<std::int32_t> present = SongsTheTranslatorFinds(request, indexed);
  const std::vector<std::int32_t> songs = SongsToRender(present, request);
  const int width = present.empty() ? 1 : DigitsOf(*std::max_element(present.begin(), present.end()));
  std::vector<SplitFile> files;
  std::map<std::filesystem::path, std::int32_t> songOfName;
  for (const std::int32_t song : songs) {
    SplitFile file;
    file.song = song;
    file.output = SplitOutputName(pattern, song, width, SongTitleOrFallback(state.library, song));
    const auto [at, fresh] = songOfName.emplace(file.output.lexically_normal(), song);
    if (!fresh) {
      const bool numbered = pattern.find("{n}") != std::string::npos;
      throw std::invalid_argument(file.output.string() + ": songs " + std::to_string(at->second) + " and " +
                                  std::to_string(song) + " would both be written here" +
                                  (numbered ? "" : " (put {n} in the name)"));
    }
    files.push_back(std::move(file));
  }
  return files;
}

std::vector<SplitFile> RenderSplit(const RenderRequest& request,
                                   const std::function<void(const SplitFile&)>& fileWritten) {
  std::vector<SplitFile> files = PlanSplit(request);
  // Every name is checked before any file is written, so a refusal leaves
  // nothing half done.
  for (const SplitFile& file : files) {
    RefuseOwnInput(request.collectionPath, file.output);
    CheckOutputTarget(file.output, request.force);
  }
  const unsigned allThreads = request.threads != 0 ? request.threads : UsableProcessorCount();
  const unsigned threads = std::min<std::size_t>(allThreads, std::max<std::size_t>(files.size(), 1));
  std::atomic<std::size_t> nextFile{0};
  std::atomic<bool> stop{false};
  std::mutex reportMutex;
  std::vector<bool> done(files.size(), false);
  std::size_t reported = 0;
  std::exception_ptr failure;
  const auto renderFile = [&](std::size_t i) {
    RenderRequest one = request;
    one.songs = {files[i].song};
    one.output = files[i].output;
    files[i].report = RenderSongs(one);
    const std::lock_guard lock(reportMutex);
    done[i] = true;
    for (; reported < files.size() && done[reported]; ++reported) {
      if (fileWritten) fileWritten(files[reported]);
    }
  };
  {
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (std::size_t i = nextFile++; i < files.size() && !stop; i = nextFile++) {
          try {
            renderFile(i);
          } catch (...) {
            const std::lock_guard lock(reportMutex);
            if (!failure) failure = std::current_exception();
            stop = true;
          }
        }
      });
    }
  }
  if (failure) std::rethrow_exception(failure);
  return files;
}

}  // namespace melotar::cli
