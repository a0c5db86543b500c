#pragma once
// Shared pieces of the command-line tests: running the command line
// in-process, and sound measured by its properties (sounding stretches, their
// pitch by zero crossings). Files go in a TempDirectory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "melotar/Cli.h"
#include "support/TempDirectory.h"

namespace melotar::testing {

// A TUN file from its lines, each ended by CR LF.
inline std::string TunText(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct CliRun {
  int exitCode = 0;
  std::string out;
  std::string err;
};

inline CliRun RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), "melotar");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  CliRun run;
  run.exitCode = melotar::RunMelotar(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// One stretch of sound or silence in rendered samples.
struct SoundRun {
  bool sounding = false;
  double startSeconds = 0;
  double seconds = 0;
  double frequencyHz = 0;  // by zero crossings, sounding runs only
};

// Splits samples into sounding and silent runs, judged per millisecond block
// by its peak; runs shorter than `minimumSeconds` are merged into the one
// before (a fade edge is not a run of its own).
inline std::vector<SoundRun> SoundRuns(const std::vector<std::int16_t>& samples, int sampleRate,
                                       double minimumSeconds = 0.004) {
  const std::size_t block = static_cast<std::size_t>(sampleRate / 1000);
  constexpr int kSilencePeak = 200;
  std::vector<SoundRun> runs;
  for (std::size_t start = 0; start < samples.size(); start += block) {
    const std::size_t end = std::min(samples.size(), start + block);
    int top = 0;
    for (std::size_t i = start; i < end; ++i) top = std::max(top, std::abs(static_cast<int>(samples[i])));
    const bool sounding = top > kSilencePeak;
    const double seconds = static_cast<double>(end - start) / sampleRate;
    if (!runs.empty() && (runs.back().sounding == sounding || runs.back().seconds < minimumSeconds)) {
      runs.back().seconds += seconds;
      runs.back().sounding = runs.back().sounding || sounding;
    } else {
      runs.push_back({sounding, static_cast<double>(start) / sampleRate, seconds, 0});
    }
  }
  for (SoundRun& run : runs) {
    if (!run.sounding) continue;
    const auto first = static_cast<std::size_t>(run.startSeconds * sampleRate);
    const auto last = std::min(samples.size(), first + static_cast<std::size_t>(run.seconds * sampleRate));
    long firstCrossing = -1, lastCrossing = -1, crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
      if ((samples[i - 1] < 0) != (samples[i] < 0)) {
        if (firstCrossing < 0) firstCrossing = static_cast<long>(i);
        lastCrossing = static_cast<long>(i);
        ++crossings;
      }
    }
    if (crossings >= 2) {
      run.frequencyHz = (crossings - 1) / 2.0 / (static_cast<double>(lastCrossing - firstCrossing) / sampleRate);
    }
  }
  return runs;
}

inline std::vector<SoundRun> SoundingRuns(const std::vector<SoundRun>& runs) {
  std::vector<SoundRun> sounding;
  for (const SoundRun& run : runs) {
    if (run.sounding) sounding.push_back(run);
  }
  return sounding;
}

// Seconds of `ticks` playback ticks (2048 / 1193180 s each).
inline double PlaybackTicksSeconds(double ticks) { return ticks * 2048.0 / 1193180.0; }

}  // namespace melotar::testing
