/*
 * Turns a request for one or more collections into one output file per song. Planning expands the
 * name template for each song and keeps the first file of each name. Rendering checks all targets
 * and makes the folders, then shares the files it is handed among worker threads. The workers draw
 * indexes from one counter and render side by side, while a shared order object, told of each file
 * placed or failed, sets whose turn it is to take its name.
 */
#include "melotar/render/SplitRender.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "common/AsciiText.h"
#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "melotar/OutputFile.h"
#include "melotar/render/SongTags.h"
#include "melotar/render/SplitNames.h"
#include "melotar/render/SplitOrder.h"
#include "music/SongData.h"
#include "platform/ProcessorCount.h"

namespace melotar {
namespace {

int DigitsOf(std::int32_t number) { return static_cast<int>(std::to_string(number).size()); }

// The files of one input's songs, named by the template.
std::vector<SplitFile> PlanInput(const RenderRequest& request, const SplitInput& input, std::size_t index,
                                 bool skipEmpty) {
  CollectionPlayState state;
  const std::vector<IndexedSong> indexed = LoadCollectionAsJukebox(state, input.collection);
  const std::vector<std::int32_t> present = SongsTheTranslatorFinds(input.collection, request.translator, indexed);
  if (present.empty() && skipEmpty) return {};
  const std::vector<std::int32_t> songs = SongsToRender(present, request.songs, input.collection.name());
  SplitFields fields;
  fields.album = std::string(trimBlanks(cp437ToUtf8(state.library.collectionTitle())));
  fields.world = input.world;
  // The width comes from the highest song number found in the collection, not from the songs asked
  // for: where that is 120 it is 3 even if only song 7 is rendered, so a song's name does not
  // depend on the selection.
  fields.numberWidth = DigitsOf(*std::max_element(present.begin(), present.end()));
  std::vector<SplitFile> files;
  for (const std::int32_t song : songs) {
    fields.number = song;
    fields.title = SongTitleOrFallback(state.library, song);
    files.push_back({index, song, SplitOutputName(request.output.string(), fields), {}});
  }
  return files;
}

// The folders a file goes into, made before it is written.
void MakeFoldersFor(const std::filesystem::path& output) {
  const std::filesystem::path folder = output.parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Refusal(folder.string() + ": cannot make the folder (" + error.message() + ")");
}

}  // namespace

SplitPlan PlanSplit(const RenderRequest& request, const std::vector<SplitInput>& inputs,
                    const std::function<std::string(std::size_t)>& describe) {
  const std::string pattern = request.output.string();
  if (pattern == "-") throw std::invalid_argument("--split writes files: -o needs a name with {n} or {title}");
  if (!NamesEverySong(pattern))
    throw std::invalid_argument(pattern + ": --split needs {n} or {title} in the output name");
  // What would tell the songs apart, where the template lacks it.
  const std::string hint = pattern.find("{n}") == std::string::npos       ? " (put {n} in the name)"
                           : pattern.find("{world}") == std::string::npos ? " (put {world} in the name)"
                                                                          : "";
  SplitPlan plan;
  // Maps each normalized name to its index in plan.files. Normalizing works on the text alone, so
  // 'out/./a.ogg' and 'out/a.ogg' count as one name without a look at the disk.
  std::map<std::filesystem::path, std::size_t> fileOfName;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    for (SplitFile& file : PlanInput(request, inputs[i], i, inputs.size() > 1)) {
      // size() is the index this file gets if it is pushed below. When the name is taken, emplace
      // changes nothing and `at` leads to the earlier file.
      const auto [at, fresh] = fileOfName.emplace(file.output.lexically_normal(), plan.files.size());
      if (!fresh) {
        const SplitFile& first = plan.files[at->second];
        plan.clashes.push_back(file.output.string() + ": song " + std::to_string(file.song) + " of " +
                               describe(file.input) + " is not written: song " + std::to_string(first.song) + " of " +
                               describe(first.input) + " takes the name" + hint);
        continue;
      }
      plan.files.push_back(std::move(file));
    }
  }
  if (plan.files.empty()) throw std::invalid_argument(describe(0) + ": the collection has no songs");
  return plan;
}

std::vector<SplitFile> RenderSplit(const RenderRequest& request, const std::vector<SplitInput>& inputs,
                                   std::vector<SplitFile> files,
                                   const std::function<void(const SplitFile&)>& fileWritten) {
  // Every name is checked before any file is written, so a refusal leaves
  // nothing half done.
  for (const SplitFile& file : files) {
    const CollectionSource& collection = inputs[file.input].collection;
    if (collection.isFile()) RefuseOwnInput(collection.name(), file.output);
    CheckOutputTarget(file.output, request.force);
  }
  for (const SplitFile& file : files) MakeFoldersFor(file.output);
  const unsigned allThreads = request.threads != 0 ? request.threads : UsableProcessorCount();
  // 8 allowed threads and 3 files give 3 workers. An empty list still gives one, which draws index
  // 0, finds it past the end and finishes.
  const unsigned threads = std::min<std::size_t>(allThreads, std::max<std::size_t>(files.size(), 1));
  std::atomic<std::size_t> nextFile{0};
  std::atomic<bool> stop{false};
  SplitOrder order(files.size());
  // Guards failedFile and failure, and keeps calls of fileWritten from overlapping.
  std::mutex reportMutex;
  // The failure of the first file in song order that failed.
  std::size_t failedFile = files.size();
  std::exception_ptr failure;
  const auto renderFile = [&](std::size_t i) {
    // A copy for each file, so that workers can set collection, songs and output without touching
    // the request they share.
    RenderRequest one = request;
    one.collection = inputs[files[i].input].collection;
    one.songs = {files[i].song};
    one.output = files[i].output;
    one.beforeCommit = [&order, i] { order.awaitTurn(i); };
    files[i].report = RenderSongs(one);
    // Told before the next file may take its name, so told in order.
    {
      const std::lock_guard lock(reportMutex);
      if (fileWritten) fileWritten(files[i]);
    }
    order.placed(i);
  };
  {
    // Leaving this block joins all the workers, so the code after it can read failure and files
    // without the lock.
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (std::size_t i = nextFile++; i < files.size() && !stop; i = nextFile++) {
          try {
            renderFile(i);
          } catch (const SplitCancelled&) {
            // This exception is not kept as the one to rethrow and does not set stop, but the
            // order is told all the same.
            order.failed(i);
          } catch (...) {
            order.failed(i);
            const std::lock_guard lock(reportMutex);
            // Failures can come in any order: if file 5 fails and then file 3, 3 replaces 5, and a
            // later failure of file 7 changes nothing.
            if (i < failedFile) {
              failedFile = i;
              failure = std::current_exception();
            }
            stop = true;
          }
        }
      });
    }
  }
  if (failure) std::rethrow_exception(failure);
  return files;
}

}  // namespace melotar
