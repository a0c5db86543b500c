/*
 * Runs a split render from the command line: plans the output files, renders them and reports on
 * each. Name clashes found by the plan go to the error stream even in quiet mode; they do not stop
 * the rendering, but they turn the exit status into a failure. An exception from planning or
 * rendering leaves as a CommandFailure.
 */
#include <string>
#include <vector>

#include "common/HelpLayout.h"
#include "common/RunTimeError.h"
#include "common/VisibleText.h"
#include "melotar/CliCommands.h"
#include "melotar/CollectionInfo.h"
#include "melotar/ErrorText.h"
#include "melotar/RenderInputs.h"
#include "melotar/render/SplitRender.h"

namespace melotar {

// Ends in a comma and a space so that the playing time can follow directly.
std::string SongCount(std::size_t songs) { return Counted(static_cast<long long>(songs), "song", "songs") + ", "; }

int RunSplitRender(const RenderArgs& args, const RenderRequest& request, const std::vector<RenderInput>& inputs,
                   std::ostream& out, std::ostream& err) {
  std::vector<SplitInput> collections;
  collections.reserve(inputs.size());
  // Keeps the order of `inputs`, because the plan's callback looks up the shown name by the same
  // index.
  for (const RenderInput& input : inputs) collections.push_back({input.collection, input.world});
  SplitPlan plan;
  std::vector<SplitFile> files;
  try {
    plan = PlanSplit(request, collections, [&](std::size_t i) { return inputs[i].shownAs; });
    for (const std::string& clash : plan.clashes) err << "melotar: " << VisibleText(clash) << "\n";
    // Only the file list is moved out; plan.clashes is still read for the status below.
    files = RenderSplit(request, collections, std::move(plan.files), [&](const SplitFile& file) {
      if (args.verbosity.quiet) return;
      out << "Wrote " << VisibleText(file.output.string()) << ": " << SongCount(1)
          << FormatPlayingTime(file.report.seconds) << " of sound (" << TranslatorName(request.translator) << ")\n"
          << std::flush;
    });
  } catch (const std::exception&) {
    throw CommandFailure(CaughtFailureLine());
  }
  const int status = plan.clashes.empty() ? 0 : kExitFailure;
  if (args.verbosity.quiet) return status;
  double seconds = 0;
  for (const SplitFile& file : files) seconds += file.report.seconds;
  // A single file's own line already gives the total.
  if (files.size() > 1) {
    out << "Wrote " << files.size() << " files: " << SongCount(files.size()) << FormatPlayingTime(seconds)
        << " of sound (" << TranslatorName(request.translator) << ")\n";
  }
  return status;
}

}  // namespace melotar
