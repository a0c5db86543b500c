// Songs rendered side by side and written in order: the same bytes for any
// number of threads (WAV, FLAC, MIDI), also when songs overflow their memory
// into the spill file; a failing song or writer ends the render with its error.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "common/RunTimeError.h"
#include "melotar/Render.h"
#include "melotar/RenderPipeline.h"
#include "support/TempDirectory.h"

namespace melotar::cli {
namespace {

using melotar::testing::readFile;
using melotar::testing::TempDirectory;
using melotar::testing::writeFile;

// 24 songs: short and long ones, drums, empty songs, and two of over half a
// minute, which overflow the memory a song may hold (about 20 s of sound
// with 8 threads) while it waits to be written.
std::string ManySongs() {
  std::string text = "; $TITLE Many~songs\r\n";
  for (int song = 1; song <= 24; ++song) {
    text += "; $SONG " + std::to_string(song) + "\r\n";
    if (song % 7 == 3) {
      // nothing: an empty song
    } else if (song == 5 || song == 17) {
      for (int line = 0; line < 3; ++line) text += "wcdefgab+c-q.g3abc\r\n";
    } else {
      for (int line = 0; line < song % 4 + 1; ++line) text += "icdei0123" + std::string(song % 5, 'x') + "s+c-c\r\n";
    }
    text += "; $SONG ENDS\r\n";
  }
  return text + "; $SONGS END\r\n";
}

TEST(RenderPipeline, EveryNumberOfThreadsWritesTheSameBytes) {
  TempDirectory dir;
  const auto collection = dir / "many.tun";
  writeFile(collection, ManySongs());
  for (const Translator translator : {Translator::Jukebox, Translator::Studio, Translator::Zzt}) {
    for (const std::string type : {"wav", "flac", "mid"}) {
      std::string first;
      for (const unsigned threads : {1u, 2u, 8u}) {
        RenderRequest request;
        request.collectionPath = collection.string();
        request.translator = translator;
        request.threads = threads;
        request.output = dir / ("out-" + std::to_string(threads) + "." + type);
        request.force = true;
        const RenderReport report = RenderSongs(request);
        EXPECT_EQ(report.songs.size(), 24u);
        const std::string bytes = readFile(request.output);
        if (threads == 1) {
          first = bytes;
          ASSERT_GT(first.size(), 1000u) << type;
        } else {
          EXPECT_TRUE(bytes == first) << TranslatorName(translator) << " " << type << " with " << threads
                                      << " threads: " << bytes.size() << " bytes against " << first.size();
        }
      }
    }
  }
}

std::vector<SongJob> LineJobs(int count) {
  std::vector<SongJob> jobs;
  for (int i = 0; i < count; ++i) {
    SongJob job;
    job.song = i + 1;
    job.lines = {"qcdefgab" + std::string(static_cast<std::size_t>(i % 3), 'c')};
    jobs.push_back(job);
  }
  return jobs;
}

// Samples come in the order of the jobs, and each job is reported once it
// is written, in order.
TEST(RenderPipeline, JobsAreWrittenInOrder) {
  const std::vector<SongJob> jobs = LineJobs(12);
  const JobSound sound{Translator::Jukebox, 8000, 1.0f};
  std::vector<std::int16_t> expected;
  JobCollection collection;
  for (const SongJob& job : jobs) {
    RenderJobSamples(job, sound, collection,
                     [&](std::span<const std::int16_t> s) { expected.insert(expected.end(), s.begin(), s.end()); });
  }
  for (const unsigned threads : {1u, 3u, 16u}) {
    std::vector<std::int16_t> samples;
    std::vector<std::int32_t> written;
    RenderJobsInOrder(
        jobs, sound, threads,
        [&](std::span<const std::int16_t> s) { samples.insert(samples.end(), s.begin(), s.end()); },
        [&](const SongJob& job) { written.push_back(job.song); });
    EXPECT_TRUE(samples == expected) << threads << " threads";
    EXPECT_EQ(written, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << threads << " threads";
  }
}

TEST(RenderPipeline, AFailingSongEndsTheRenderWithItsError) {
  std::vector<SongJob> jobs = LineJobs(10);
  jobs[6].collectionPath = "/nonexistent/collection.tun";
  jobs[6].lineCount = 1;
  jobs[6].startLine = 1;
  for (const unsigned threads : {1u, 4u}) {
    std::vector<std::int32_t> written;
    try {
      RenderJobsInOrder(
          jobs, JobSound{Translator::Jukebox, 8000, 1.0f}, threads, [](std::span<const std::int16_t>) {},
          [&](const SongJob& job) { written.push_back(job.song); });
      ADD_FAILURE() << "no error with " << threads << " threads";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kFileNotFound);
    }
    // The songs before the failing one were written whole.
    EXPECT_EQ(written, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})) << threads << " threads";
  }
}

TEST(RenderPipeline, AFailingWriterStopsTheWorkers) {
  const std::vector<SongJob> jobs = LineJobs(40);
  std::atomic<int> blocks{0};
  EXPECT_THROW(RenderJobsInOrder(jobs, JobSound{Translator::Jukebox, 48000, 1.0f}, 8,
                                 [&](std::span<const std::int16_t>) {
                                   if (++blocks == 3) throw RunTimeError(err::kDiskFull, "out.wav");
                                 },
                                 {}),
               RunTimeError);
}

}  // namespace
}  // namespace melotar::cli
