#pragma once
// Songs for the tests of rendering side by side: jobs of half notes of a
// known length, and the samples of jobs rendered one after another on one
// thread, which every threaded render must give.
#include <cstdint>
#include <span>
#include <vector>

#include "melotar/render/SongJob.h"

namespace melotar::cli {

inline constexpr int kTestRate = 8000;

// A job of `lines` music lines of four half notes: 29,000 samples (58 KB)
// each at kTestRate; `restAfter`: jukebox's rest before the next song.
inline SongJob HalfNotesJob(std::int32_t song, int lines, bool restAfter = false) {
  SongJob job;
  job.song = song;
  job.lines.assign(static_cast<std::size_t>(lines), "hchdhehf");
  job.restAfter = restAfter;
  return job;
}

inline std::vector<std::int16_t> SerialSamples(const std::vector<SongJob>& jobs, const JobSound& sound) {
  std::vector<std::int16_t> samples;
  JobCollection collection;
  for (const SongJob& job : jobs) {
    RenderJobSamples(job, sound, collection,
                     [&](std::span<const std::int16_t> s) { samples.insert(samples.end(), s.begin(), s.end()); });
  }
  return samples;
}

}  // namespace melotar::cli
