// Songs rendered side by side and written in order: the same bytes for any
// number of threads (WAV, FLAC, MIDI), also when the songs ahead fill their
// memory and wait for the writer; a failing song or writer ends the render
// with its error, whatever the workers are doing.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "SongJobFixtures.h"
#include "common/RunTimeError.h"
#include "melotar/render/Render.h"
#include "melotar/render/RenderPipeline.h"
#include "support/TempDirectory.h"

namespace melotar::cli {
namespace {

using melotar::testing::readFile;
using melotar::testing::TempDirectory;
using melotar::testing::writeFile;

// 24 songs: short and long ones, drums, empty songs, and two of over half a
// minute.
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

// The memory the songs ahead may hold in the tests below: four chunks of
// samples, so that workers wait for the writer even with small songs.
constexpr std::size_t kSmallAheadBytes = 1u << 20;

std::vector<std::int32_t> SongNumbers(const std::vector<SongJob>& jobs) {
  std::vector<std::int32_t> numbers;
  for (const SongJob& job : jobs) numbers.push_back(job.song);
  return numbers;
}

// Songs of very different lengths, with little memory ahead: one song longer
// than all that memory among tiny ones, empty songs, songs that each fill
// the memory. The samples and the songs written come in job order.
TEST(RenderPipeline, SongsOfAnyLengthsAreWrittenInOrderWithLittleMemoryAhead) {
  struct Case {
    const char* name;
    std::vector<int> lines;  // per song; 0: an empty song
  };
  const std::vector<Case> cases = {
      {"a huge song first", {60, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"a huge song among tiny ones", {1, 1, 1, 1, 60, 1, 1, 1, 1, 1}},
      {"a huge song last", {1, 1, 1, 1, 1, 1, 1, 60}},
      {"empty songs between", {0, 3, 0, 0, 25, 0, 1, 0}},
      {"only empty songs", {0, 0, 0, 0, 0}},
      {"each song fills the memory", {20, 20, 20, 20, 20, 20, 20, 20, 20}},
      {"shorter and shorter", {60, 40, 20, 10, 5, 2, 1, 0}},
      {"longer and longer", {0, 1, 2, 5, 10, 20, 40, 60}},
  };
  const JobSound sound{Translator::Jukebox, kTestRate, 1.0f};
  for (const Case& c : cases) {
    std::vector<SongJob> jobs;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      jobs.push_back(HalfNotesJob(static_cast<std::int32_t>(i + 1), c.lines[i]));
    const std::vector<std::int16_t> expected = SerialSamples(jobs, sound);
    for (const unsigned threads : {2u, 3u, 8u}) {
      std::vector<std::int16_t> samples;
      std::vector<std::int32_t> written;
      RenderJobsInOrder(
          jobs, sound, threads,
          [&](std::span<const std::int16_t> s) { samples.insert(samples.end(), s.begin(), s.end()); },
          [&](const SongJob& job) { written.push_back(job.song); }, kSmallAheadBytes);
      EXPECT_EQ(samples.size(), expected.size()) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(samples == expected) << c.name << ", " << threads << " threads";
      EXPECT_EQ(written, SongNumbers(jobs)) << c.name << ", " << threads << " threads";
    }
  }
  // The huge song alone is more than the memory ahead holds.
  EXPECT_GT(SerialSamples({HalfNotesJob(1, 60)}, sound).size() * sizeof(std::int16_t), 3 * kSmallAheadBytes);
  EXPECT_GT(SerialSamples({HalfNotesJob(1, 20)}, sound).size() * sizeof(std::int16_t), kSmallAheadBytes);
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
  const std::vector<std::int16_t> expected = SerialSamples(jobs, sound);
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

// A song that fails, after short songs or after long ones whose workers
// wait for the writer: the songs before it are written whole, then its error.
TEST(RenderPipeline, AFailingSongEndsTheRenderWithItsError) {
  for (const int lines : {0, 20}) {
    std::vector<SongJob> jobs = LineJobs(10);
    for (SongJob& job : jobs) {
      if (lines > 0) job = HalfNotesJob(job.song, lines);
    }
    jobs[6].collectionPath = "/nonexistent/collection.tun";
    jobs[6].lineCount = 1;
    jobs[6].startLine = 1;
    for (const unsigned threads : {1u, 4u}) {
      std::vector<std::int32_t> written;
      try {
        RenderJobsInOrder(
            jobs, JobSound{Translator::Jukebox, kTestRate, 1.0f}, threads, [](std::span<const std::int16_t>) {},
            [&](const SongJob& job) { written.push_back(job.song); }, kSmallAheadBytes);
        ADD_FAILURE() << "no error with " << threads << " threads";
      } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), err::kFileNotFound);
      }
      EXPECT_EQ(written, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})) << threads << " threads, lines " << lines;
    }
  }
}

// A writer that fails (a full disk) at its first block, in the middle of a
// song longer than the memory ahead, or near the end: its error ends the
// render, the workers stop whether they render or wait, and no song after
// the failure is reported written.
TEST(RenderPipeline, AFailingWriterStopsTheWorkers) {
  std::vector<SongJob> jobs;
  for (std::int32_t song = 1; song <= 12; ++song) jobs.push_back(HalfNotesJob(song, song == 4 ? 60 : 20));
  const JobSound sound{Translator::Jukebox, kTestRate, 1.0f};
  std::size_t totalBlocks = 0;
  RenderJobsInOrder(
      jobs, sound, 4, [&](std::span<const std::int16_t>) { ++totalBlocks; }, {}, kSmallAheadBytes);
  for (const std::size_t failAt : {std::size_t{1}, totalBlocks / 3, totalBlocks - 1}) {
    for (const unsigned threads : {2u, 8u}) {
      std::size_t blocks = 0;
      std::size_t songsWritten = 0;
      EXPECT_THROW(RenderJobsInOrder(
                       jobs, sound, threads,
                       [&](std::span<const std::int16_t>) {
                         if (++blocks == failAt) throw RunTimeError(err::kDiskFull, "out.wav");
                       },
                       [&](const SongJob&) { ++songsWritten; }, kSmallAheadBytes),
                   RunTimeError)
          << "failing at block " << failAt << " of " << totalBlocks << ", " << threads << " threads";
      EXPECT_EQ(blocks, failAt) << "nothing is written after the failure";
      EXPECT_LT(songsWritten, jobs.size());
    }
  }
}

}  // namespace
}  // namespace melotar::cli
