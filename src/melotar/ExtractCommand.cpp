/*
 * Runs a batch extraction: it checks the target directory, copies the arguments into BatchOptions,
 * lets ExtractWorlds do the work behind a progress bar, then reports. Errors and notes go to err,
 * the per-world lines and the closing summary to out. The bar is finished before the first report
 * line, since both may share a terminal row. The returned status depends only on the count of
 * failures.
 */
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/HelpLayout.h"
#include "common/VisibleText.h"
#include "melotar/ArchiveExtract.h"
#include "melotar/BatchExtract.h"
#include "melotar/CliCommands.h"
#include "melotar/ProgressBar.h"
#include "platform/LocalTime.h"
#include "world/WorldFileNames.h"

namespace melotar {

int RunExtract(const ExtractArgs& args, std::ostream& out, std::ostream& err) {
  if (!std::filesystem::is_directory(args.directory)) {
    std::error_code error;
    // The error_code overload keeps this second look from throwing; its answer only picks the
    // wording.
    const bool present = std::filesystem::exists(args.directory, error);
    throw CommandFailure(args.directory + (present ? ": is not a directory" : ": no such directory"));
  }
  BatchOptions options;
  for (const std::string& world : args.worlds) options.worlds.emplace_back(world);
  options.outputDirectory = args.directory;
  options.minimumLineLength = args.minimumLineLength;
  options.overwrite = args.force;
  options.titles = args.titles;
  options.exact = args.exact;
  options.threads = args.jobs;
  // Read once for the whole batch, so a run past midnight still works from one date and time.
  std::tie(options.dateText, options.timeText) = LocalDateAndTime();

  ProgressBar bar(err, StderrIsTerminal() && !args.verbosity.quiet, "extract",
                  static_cast<std::int64_t>(options.worlds.size()));
  BatchSummary summary = ExtractWorlds(options, [&](std::int64_t done) { bar.update(done); });
  // Brings the bar to its full count even if the last callback told less.
  bar.update(static_cast<std::int64_t>(options.worlds.size()));
  bar.finish();

  for (const WorldOutcome& outcome : summary.worlds) {
    if (!outcome.succeeded) {
      err << "melotar: " << VisibleText(outcome.error) << "\n";
    } else if (args.verbosity.verbose) {
      out << VisibleText(outcome.world.string()) << " -> " << VisibleText(outcome.output.string()) << ": "
          << Counted(outcome.result.songsFound, "song", "songs") << ", "
          << Counted(outcome.result.musicLines, "line", "lines") << "\n";
    }
    // Stands outside the branches above because a world that succeeded can carry a note too.
    if (!outcome.note.empty()) err << "melotar: " << VisibleText(outcome.world.string() + ": " + outcome.note) << "\n";
  }
  // Quiet drops the summary only; errors and notes are already written by now.
  if (args.verbosity.quiet) return summary.failures == 0 ? 0 : kExitFailure;
  // With 5 worlds and 2 failures this is 3, shown as "Extracted 3 of 5 worlds".
  const std::int64_t succeeded = static_cast<std::int64_t>(summary.worlds.size()) - summary.failures;
  out << "Extracted " << succeeded << " of " << summary.worlds.size()
      << (summary.worlds.size() == 1 ? " world" : " worlds") << ": " << Counted(summary.songs, "song", "songs") << ", "
      << Counted(summary.musicLines, "line", "lines") << ", " << summary.failures
      << (summary.failures == 1 ? " failure" : " failures") << " (" << summary.threadsUsed
      << (summary.threadsUsed == 1 ? " thread)" : " threads)") << "\n";
  return summary.failures == 0 ? 0 : kExitFailure;
}

}  // namespace melotar
