#include "melotar/BatchExtract.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "common/AsciiText.h"
#include "common/PortableFileName.h"
#include "common/RunTimeError.h"
#include "melotar/ArchiveExtract.h"
#include "melotar/ErrorText.h"
#include "melotar/InputFile.h"
#include "melotar/OutputFile.h"
#include "platform/ProcessorCount.h"
#include "platform/WorldFile.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"

namespace melotar {
namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// One world to convert: a world file, or a world inside an archive (its
// bytes read by the archive's walk); or what could not be read, which is
// only reported.
struct ExtractJob {
  WorldOutcome* outcome = nullptr;
  bool fromArchive = false;
  std::string memberName;  // the name inside the archive
  std::string bytes;       // a member's bytes
  std::string problem;     // the whole line, for what cannot be read
};

ExtractionResult ExtractMember(const ExtractJob& job, const BatchOptions& options, std::string& note) {
  const WorldOutcome& outcome = *job.outcome;
  // Checked before the member is converted, with the rule OutputFile applies.
  CheckOutputTarget(outcome.output, options.overwrite);
  if (job.bytes.empty()) throw Refusal(outcome.world.string() + ": is empty");
  const std::filesystem::path member(job.memberName);
  const world::WorldTun tun = world::MakeWorldTun(job.bytes, SettingsFor(TitleFor(member), options), options.titles);
  OutputFile file(outcome.output, options.overwrite);
  file.write(tun.text);
  file.commit();
  note = world::DamageNote(tun);
  return tun.result;
}

void RunJob(const ExtractJob& job, const BatchOptions& options) {
  WorldOutcome& outcome = *job.outcome;
  try {
    if (!job.problem.empty()) {
      outcome.error = job.problem;
    } else if (job.fromArchive) {
      outcome.result = ExtractMember(job, options, outcome.note);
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
}

// The jobs of a run, made in the order given (each archive walked once,
// its worlds handed over as the walk reads them) and run by up to
// `threads` workers, started as jobs come. At most two jobs per worker
// wait, so memory stays bounded however many worlds an archive holds.
class JobQueue {
 public:
  JobQueue(const BatchOptions& options, unsigned threads, const std::function<void(std::int64_t)>& worldDone)
      : options_(options), threads_(threads), worldDone_(worldDone) {}

  // A new outcome, in the order of the run; its address stays.
  WorldOutcome& newOutcome(const std::filesystem::path& shownAs) {
    const std::lock_guard lock(mutex_);
    outcomes_.emplace_back().world = shownAs;
    return outcomes_.back();
  }

  void push(ExtractJob job) {
    if (threads_ <= 1) {
      run(job);
      return;
    }
    std::unique_lock lock(mutex_);
    if (workers_.size() < threads_) workers_.emplace_back([this] { work(); });
    roomLeft_.wait(lock, [&] { return waiting_.size() < 2 * threads_; });
    waiting_.push_back(std::move(job));
    jobReady_.notify_one();
  }

  // Waits for every job; returns the outcomes in order and the threads used.
  std::vector<WorldOutcome> finish(unsigned& threadsUsed) {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    jobReady_.notify_all();
    threadsUsed = std::max<unsigned>(1, static_cast<unsigned>(workers_.size()));
    workers_.clear();
    return {std::make_move_iterator(outcomes_.begin()), std::make_move_iterator(outcomes_.end())};
  }

 private:
  void run(const ExtractJob& job) {
    RunJob(job, options_);
    const std::int64_t done = ++finished_;
    if (worldDone_) worldDone_(done);
  }

  void work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      jobReady_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      ExtractJob job = std::move(waiting_.front());
      waiting_.pop_front();
      roomLeft_.notify_one();
      lock.unlock();
      run(job);
    }
  }

  const BatchOptions& options_;
  unsigned threads_;
  const std::function<void(std::int64_t)>& worldDone_;
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable roomLeft_;
  std::deque<ExtractJob> waiting_;
  std::deque<WorldOutcome> outcomes_;
  bool closed_ = false;
  std::atomic<std::int64_t> finished_{0};
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

// Gives each world its output name as it comes: two worlds of one run that
// would write the same TUN file, the first one given keeps the name and the
// others fail instead of replacing its output.
class OutputNames {
 public:
  explicit OutputNames(const std::filesystem::path& directory) : directory_(directory) {}

  // The output for `named`; false when an earlier world of the run has it.
  bool take(const std::filesystem::path& named, std::filesystem::path& output) {
    output = directory_ / OutputNameFor(named);
    return used_.insert(output.lexically_normal()).second;
  }

 private:
  std::filesystem::path directory_;
  std::set<std::filesystem::path> used_;
};

void AddJob(JobQueue& queue, OutputNames& names, const std::filesystem::path& shownAs,
            const std::filesystem::path& named, ExtractJob job) {
  WorldOutcome& outcome = queue.newOutcome(shownAs);
  job.outcome = &outcome;
  if (job.problem.empty() && !names.take(named, outcome.output))
    job.problem = shownAs.string() + ": another world of this run also writes " + outcome.output.string();
  queue.push(std::move(job));
}

void AddProblem(JobQueue& queue, const std::filesystem::path& shownAs, const std::string& line) {
  ExtractJob job;
  job.outcome = &queue.newOutcome(shownAs);
  job.problem = line;
  queue.push(std::move(job));
}

// An archive's worlds, each handed over as the walk reads it.
void AddArchive(JobQueue& queue, OutputNames& names, const std::filesystem::path& file) {
  // Only a regular file is opened, so a FIFO of that name cannot hang it.
  try {
    RequireReadableInput(file.string());
  } catch (const RunTimeError& error) {
    AddProblem(queue, file, ErrorLine(error));
    return;
  } catch (const Refusal& error) {
    AddProblem(queue, file, error.what());
    return;
  }
  world::ArchiveVisitor visitor;
  ArchiveDamageLines damage;
  visitor.world = [&](const world::ArchiveMember& member, std::string_view bytes) {
    damage.worldRead();
    ExtractJob job;
    job.fromArchive = true;
    job.memberName = member.name;
    job.bytes.assign(bytes);
    AddJob(queue, names, MemberName(file, member.name), member.name, std::move(job));
  };
  visitor.problem = [&](const std::string& member, const std::string& problem) {
    if (!damage.tell(member)) return;
    const std::string shown = member.empty() ? file.string() : MemberName(file, member);
    AddProblem(queue, shown, shown + ": " + problem);
  };
  world::ReadArchiveWorlds(file.string(), visitor);
}

}  // namespace

std::string MemberName(const std::filesystem::path& archive, const std::string& member) {
  return archive.string() + ":" + member;
}

std::filesystem::path OutputNameFor(const std::filesystem::path& world) {
  // A name as the file system or an archive gives it, made portable: no
  // control byte or line end reaches the output's name, no leading dot hides
  // it, and it copies onto a FAT stick.
  return std::filesystem::path(PortableFileName(world.filename().stem().string(), kMostFileNameBytes - 4) + ".tun");
}

std::string TitleFor(const std::filesystem::path& world) {
  // Every TUN line ends with CR LF: a control byte in a file name (a bare LF)
  // must not end the title line early, so it becomes a blank.
  return ReplaceAsciiControls(world.filename().stem().string(), ' ');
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
  JobQueue queue(options, options.threads != 0 ? options.threads : UsableProcessorCount(), worldDone);
  OutputNames names(options.outputDirectory);
  for (const std::filesystem::path& file : options.worlds) {
    if (world::IsArchiveFileName(file)) {
      AddArchive(queue, names, file);
    } else {
      AddJob(queue, names, file, file, {});
    }
  }
  summary.worlds = queue.finish(summary.threadsUsed);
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

}  // namespace melotar
