#include "melotar/BatchExtract.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "melotar/InputFile.h"
#include "melotar/OutputFile.h"
#include "music/WorldFile.h"
#include "platform/ProcessorCount.h"
#include "world/WorldMusic.h"

namespace melotar::cli {
namespace {

// Two worlds of one run that would write the same TUN file: the first one in
// the list keeps the name, the others fail instead of replacing its output.
std::vector<bool> FindNameClashes(const std::vector<std::filesystem::path>& outputs) {
  std::map<std::filesystem::path, std::size_t> firstUse;
  std::vector<bool> clash(outputs.size(), false);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!firstUse.emplace(outputs[i].lexically_normal(), i).second) clash[i] = true;
  }
  return clash;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

std::filesystem::path OutputNameFor(const std::filesystem::path& world) {
  return std::filesystem::path(world.filename().stem().string() + ".tun");
}

std::string TitleFor(const std::filesystem::path& world) {
  std::string title = world.filename().stem().string();
  // Every TUN line ends with CR LF: a control byte in a file name (a bare LF)
  // must not end the title line early, so it becomes a blank.
  for (char& c : title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return title;
}

unsigned ThreadsFor(const BatchOptions& options, std::size_t worldCount) {
  const unsigned threads = options.threads != 0 ? options.threads : UsableProcessorCount();
  return static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(worldCount, 1)));
}

ExtractionSettings SettingsFor(const std::string& title, const BatchOptions& options) {
  ExtractionSettings settings;
  settings.title = title;
  settings.dateText = options.dateText;
  settings.timeText = options.timeText;
  settings.minimumLineLength = options.minimumLineLength == 0 ? kDefaultMinimumLineLength : options.minimumLineLength;
  settings.songLineProximity = kSongLineProximity;
  settings.playInAnyCase = options.anyCase;
  return settings;
}

ExtractionResult ExtractWorld(const std::filesystem::path& world, const std::filesystem::path& output,
                              const BatchOptions& options, std::string* note) {
  RequireReadableInput(world.string());
  WorldFile source(world.string());
  // The world is never the output, not through a link either.
  if (SameFile(world, output)) throw RunTimeError(err::kFileAlreadyOpen, output.string());

  const ExtractionSettings settings = SettingsFor(TitleFor(world), options);
  OutputFile file(output, options.overwrite);
  ExtractionResult result;
  if (options.titles && source.sizeBytes() > world::kMaxWorldBytes) {
    // Too large to read whole: converted as it streams past, every song
    // named by the world.
    std::string header(512, '\0');
    header.resize(source.readAt(0, std::span<char>(header.data(), header.size())));
    const std::string name = world::WorldNameFromHeader(header);
    OutputFileSink sink(file);
    result = ExtractMusic(source, sink, settings);
    file.write(world::FallbackTitleLines(result.songsFound, name.empty() ? settings.title : name));
    if (note) *note = "larger than " + std::to_string(world::kMaxWorldBytes >> 20) + " MB: songs named by the world";
  } else if (options.titles) {
    const world::WorldTun tun = world::MakeWorldTun(world::ReadWholeWorld(source), settings, true);
    file.write(tun.text);
    result = tun.result;
    if (note) *note = world::DamageNote(tun);
  } else {
    OutputFileSink sink(file);
    result = ExtractMusic(source, sink, settings);
  }
  file.commit();
  return result;
}

BatchSummary ExtractWorlds(const BatchOptions& options, const std::function<void(std::int64_t)>& worldDone) {
  BatchSummary summary;
  const std::size_t count = options.worlds.size();
  summary.worlds.resize(count);
  std::vector<std::filesystem::path> outputs(count);
  for (std::size_t i = 0; i < count; ++i) {
    summary.worlds[i].world = options.worlds[i];
    outputs[i] = options.outputDirectory / OutputNameFor(options.worlds[i]);
    summary.worlds[i].output = outputs[i];
  }
  const std::vector<bool> clash = FindNameClashes(outputs);

  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> finished{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      WorldOutcome& outcome = summary.worlds[i];
      try {
        if (clash[i]) {
          outcome.error = outcome.world.string() + ": another world of this run also writes " + outputs[i].string();
        } else {
          outcome.result = ExtractWorld(outcome.world, outcome.output, options, &outcome.note);
          outcome.succeeded = true;
        }
      } catch (const RunTimeError& error) {
        outcome.error = ErrorLine(error);
      } catch (const Refusal& error) {
        outcome.error = error.what();
      } catch (const std::exception& error) {
        outcome.error = outcome.world.string() + ": " + error.what();
      }
      const std::int64_t done = ++finished;
      if (worldDone) worldDone(done);
    }
  };

  summary.threadsUsed = ThreadsFor(options, count);
  std::vector<std::jthread> workers;
  for (unsigned t = 1; t < summary.threadsUsed; ++t) workers.emplace_back(work);
  work();
  workers.clear();

  CountOutcomes(summary);
  return summary;
}

void CountOutcomes(BatchSummary& summary) {
  summary.failures = 0;
  summary.songs = 0;
  summary.musicLines = 0;
  for (const WorldOutcome& outcome : summary.worlds) {
    if (!outcome.succeeded) {
      ++summary.failures;
      continue;
    }
    summary.songs += outcome.result.songsFound;
    summary.musicLines += outcome.result.musicLines;
  }
}

}  // namespace melotar::cli
