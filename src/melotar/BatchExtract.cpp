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
#include "platform/ProcessorCount.h"
#include "platform/WorldFile.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldFileNames.h"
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

// One world to convert: a world file, or a world inside an archive; or an
// archive that cannot be read, which is only reported.
struct ExtractJob {
  std::filesystem::path shownAs;  // the world's path, or "game.zip:TOWN.ZZT"
  std::filesystem::path archive;  // empty for a world file
  world::ArchiveMember member;
  std::string problem;  // the whole line, for an archive that cannot be read
};

// The given files in order, each archive replaced by its worlds, so that the
// first one given writes a name, whether it is a world file or a member.
std::vector<ExtractJob> ExpandArchives(const std::vector<std::filesystem::path>& given) {
  std::vector<ExtractJob> jobs;
  for (const std::filesystem::path& file : given) {
    if (!world::IsArchiveFileName(file)) {
      jobs.push_back({file, {}, {}, {}});
      continue;
    }
    // Only a regular file is opened, so a FIFO of that name cannot hang it.
    try {
      RequireReadableInput(file.string());
    } catch (const RunTimeError& error) {
      jobs.push_back({file, file, {}, ErrorLine(error)});
      continue;
    } catch (const Refusal& error) {
      jobs.push_back({file, file, {}, error.what()});
      continue;
    }
    std::vector<std::string> problems;
    for (world::ArchiveMember& member : world::ListArchiveWorlds(file.string(), &problems))
      jobs.push_back({MemberName(file, member.name), file, std::move(member), {}});
    for (const std::string& problem : problems) jobs.push_back({file, file, {}, file.string() + ": " + problem});
  }
  return jobs;
}

ExtractionResult ExtractMember(const ExtractJob& job, const std::filesystem::path& output, const BatchOptions& options,
                               std::string& note) {
  // Checked before the member is converted, with the rule OutputFile applies.
  CheckOutputTarget(output, options.overwrite);
  const std::string bytes = world::ReadArchiveWorld(job.archive.string(), job.member);
  if (bytes.empty()) throw Refusal(job.shownAs.string() + ": is empty");
  const std::filesystem::path member(job.member.name);
  const world::WorldTun tun = world::MakeWorldTun(bytes, SettingsFor(TitleFor(member), options), options.titles);
  OutputFile file(output, options.overwrite);
  file.write(tun.text);
  file.commit();
  note = world::DamageNote(tun);
  return tun.result;
}

}  // namespace

std::string MemberName(const std::filesystem::path& archive, const std::string& member) {
  return archive.string() + ":" + member;
}

std::filesystem::path OutputNameFor(const std::filesystem::path& world) {
  // A name as the file system or an archive gives it: no control byte or
  // line end reaches the output's name, and no leading dot hides it.
  std::string stem = world.filename().stem().string();
  for (char& c : stem) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  stem.erase(0, stem.find_first_not_of('.'));
  if (stem.empty()) stem = "world";
  return std::filesystem::path(stem + ".tun");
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
  settings.playInAnyCase = !options.exact;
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
  const std::vector<ExtractJob> jobs = ExpandArchives(options.worlds);
  const std::size_t count = jobs.size();
  summary.worlds.resize(count);
  std::vector<std::filesystem::path> outputs(count);
  for (std::size_t i = 0; i < count; ++i) {
    summary.worlds[i].world = jobs[i].shownAs;
    const std::filesystem::path named =
        jobs[i].archive.empty() ? jobs[i].shownAs : std::filesystem::path(jobs[i].member.name);
    outputs[i] = jobs[i].problem.empty() ? options.outputDirectory / OutputNameFor(named) : std::filesystem::path();
    summary.worlds[i].output = outputs[i];
  }
  std::vector<bool> clash = FindNameClashes(outputs);
  for (std::size_t i = 0; i < count; ++i) {
    if (!jobs[i].problem.empty()) clash[i] = false;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> finished{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      WorldOutcome& outcome = summary.worlds[i];
      const ExtractJob& job = jobs[i];
      try {
        if (!job.problem.empty()) {
          outcome.error = job.problem;
        } else if (clash[i]) {
          outcome.error = outcome.world.string() + ": another world of this run also writes " + outputs[i].string();
        } else if (!job.archive.empty()) {
          outcome.result = ExtractMember(job, outcome.output, options, outcome.note);
          outcome.succeeded = true;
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
