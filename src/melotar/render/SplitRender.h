#pragma once
// `render --split`: every song into a file of its own, named by a template
// ('DIR/{album}/{n} {title}.ogg'), each file tagged as its song, several
// rendered at once, the songs of every collection given in one run. Two songs
// whose names come out alike: the first one given writes the file, the
// others are reported and not written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "melotar/render/Render.h"

namespace melotar {

// One collection of the run.
struct SplitInput {
  CollectionSource collection;  // what the readers read
  std::string world;            // {world}
};

struct SplitFile {
  std::size_t input = 0;  // into the run's inputs
  std::int32_t song = 0;
  std::filesystem::path output;
  RenderReport report;
};

struct SplitPlan {
  std::vector<SplitFile> files;  // in the order given
  // A song left out because an earlier one takes its name, one line each.
  std::vector<std::string> clashes;
};

// The files of every song the request renders (request.songs of each input;
// every song when empty), in order. Throws std::invalid_argument when the
// template names no song ("{n}", "{title}"), or a song asked for is missing.
// An input without songs is skipped when there are others; `describe` names
// an input in messages.
SplitPlan PlanSplit(const RenderRequest& request, const std::vector<SplitInput>& inputs,
                    const std::function<std::string(std::size_t)>& describe);

// Renders every planned file, `request.threads` files at a time (one per
// core by default), each checked by the overwrite rule and its folders made
// before any is written. `fileWritten` hears of each file in plan order as
// it is put in place. The files take their names in plan order, so a
// failure leaves, at any number of threads, what one at a time would: the
// files before it whole and told, none after it; the failure thrown is that
// of the first failing file in plan order, once the others have ended.
std::vector<SplitFile> RenderSplit(const RenderRequest& request, const std::vector<SplitInput>& inputs,
                                   std::vector<SplitFile> files,
                                   const std::function<void(const SplitFile&)>& fileWritten = {});

}  // namespace melotar
