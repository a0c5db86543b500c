#pragma once
// `render --split`: every song into a file of its own, named by a pattern
// ("DIR/{n} {title}.ogg"), each file tagged as its song, several rendered
// at once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "melotar/render/Render.h"

namespace melotar::cli {

struct SplitFile {
  std::int32_t song = 0;
  std::filesystem::path output;
  RenderReport report;
};

// The file name of each song the request renders, in order. Throws
// std::invalid_argument when the pattern names no song ("{n}", "{title}")
// or two songs would get the same name.
std::vector<SplitFile> PlanSplit(const RenderRequest& request);

// Renders every song into its file, `request.threads` files at a time (one
// per core by default), each checked by the overwrite rule before any is
// written. `fileWritten` hears of each file in song order as it is done.
// The first failure stops the files not yet begun and is thrown once the
// others have ended; files completed before it stay.
std::vector<SplitFile> RenderSplit(const RenderRequest& request,
                                   const std::function<void(const SplitFile&)>& fileWritten = {});

}  // namespace melotar::cli
