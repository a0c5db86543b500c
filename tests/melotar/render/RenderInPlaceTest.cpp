// Songs written by their workers straight to their places: the length worked
// out for a song is the length it renders to (every translator, a table of
// lines and random ones, several rates); the pieces placed cover the render
// once and give the songs' samples in order; the first failure in job order
// is the one thrown; a WAV file's placed samples can be dropped for writing
// in order; a file replaced by a render is left as it was until the rename.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "SongJobFixtures.h"
#include "common/RunTimeError.h"
#include "melotar/RandomMusicLines.h"
#include "melotar/render/Render.h"
#include "melotar/render/RenderInPlace.h"
#include "melotar/render/SoundWriter.h"
#include "support/TempDirectory.h"

namespace melotar::cli {
namespace {

using melotar::testing::RandomMusicLine;
using melotar::testing::readFile;
using melotar::testing::TempDirectory;
using melotar::testing::writeFile;

const Translator kTranslators[] = {Translator::Jukebox, Translator::Studio, Translator::Zzt};

std::vector<std::int16_t> Rendered(const SongJob& job, const JobSound& sound) {
  std::vector<std::int16_t> samples;
  JobCollection collection;
  RenderJobSamples(job, sound, collection,
                   [&](std::span<const std::int16_t> s) { samples.insert(samples.end(), s.begin(), s.end()); });
  return samples;
}

std::int64_t Counted(const SongJob& job, const JobSound& sound) {
  JobCollection collection;
  return CountJobSamples(job, sound, collection);
}

SongJob JobOf(std::vector<std::string> lines, bool restAfter) {
  SongJob job;
  job.song = 1;
  job.lines = std::move(lines);
  job.restAfter = restAfter;
  return job;
}

// Every kind of symbol, drums alone and after notes, triplets, dots, rests
// at a line's end, octaves beyond the range, an empty song.
const std::vector<std::vector<std::string>> kLineTable = {
    {},
    {""},
    {"c"},
    {"x"},
    {"tcdefgab+c-c"},
    {"3cde3fga", "q.c.d..e"},
    {"0123456789"},
    {"icdei0123s+c-c", "whx"},
    {"tcdefgabx", "tcdefgabx", "tcdefgabx"},
    {"+++++c-----c#!#!"},
    {"s", "z z z"},
    {"wcdefgab+c-q.g3abc"},
};

TEST(RenderInPlace, WorkedOutLengthsAreTheRenderedOnesOnATableOfSongs) {
  for (const Translator translator : kTranslators) {
    for (const int rate : {8000, 22050, 44100, 48000, 96000}) {
      const JobSound sound{translator, rate, 1.0f};
      for (const std::vector<std::string>& lines : kLineTable) {
        for (const bool restAfter : {false, true}) {
          const SongJob job = JobOf(lines, restAfter);
          const auto rendered = static_cast<std::int64_t>(Rendered(job, sound).size());
          std::string text;
          for (const std::string& line : lines) text += "[" + line + "]";
          EXPECT_EQ(Counted(job, sound), rendered)
              << TranslatorName(translator) << " at " << rate << " Hz: " << text << (restAfter ? " and rest" : "");
        }
      }
    }
  }
}

TEST(RenderInPlace, WorkedOutLengthsAreTheRenderedOnesOnRandomSongs) {
  std::mt19937 random(4417);
  std::uniform_int_distribution<int> lineCount(0, 4);
  std::bernoulli_distribution restAfter(0.3);
  for (const Translator translator : kTranslators) {
    for (const int rate : {11025, 48000}) {
      const JobSound sound{translator, rate, 1.0f};
      for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::string> lines;
        for (int i = lineCount(random); i > 0; --i) lines.push_back(RandomMusicLine(random));
        const SongJob job = JobOf(lines, restAfter(random));
        const auto rendered = static_cast<std::int64_t>(Rendered(job, sound).size());
        if (Counted(job, sound) != rendered) {
          std::string text;
          for (const std::string& line : lines) text += "[" + line + "]";
          FAIL() << TranslatorName(translator) << " at " << rate << " Hz: " << text << ": worked out "
                 << Counted(job, sound) << ", rendered " << rendered;
        }
      }
    }
  }
}

// Jobs of half notes, each with the rest before the next song; a worker
// writes up to a million samples of one at once.
std::vector<SongJob> JobsOfLines(const std::vector<int>& lines) {
  std::vector<SongJob> jobs;
  for (std::size_t i = 0; i < lines.size(); ++i)
    jobs.push_back(HalfNotesJob(static_cast<std::int32_t>(i + 1), lines[i], true));
  return jobs;
}

// What a render in place did: the samples at their places, how often each
// frame was written, what the calling thread heard.
struct Placed {
  std::vector<std::int16_t> samples;
  std::vector<int> writes;
  std::vector<std::int64_t> complete;
  std::vector<std::int32_t> written;
  std::int64_t frames = 0;
};

Placed RenderPlaced(const std::vector<SongJob>& jobs, const JobSound& sound, unsigned threads, std::size_t frames) {
  Placed placed;
  placed.samples.assign(frames, 0);
  placed.writes.assign(frames, 0);
  std::mutex mutex;
  placed.frames = RenderJobsInPlace(
      jobs, sound, threads,
      [&](std::int64_t first, std::span<const std::int16_t> samples) {
        const std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < samples.size(); ++i) {
          const std::size_t at = static_cast<std::size_t>(first) + i;
          ASSERT_LT(at, frames) << "a piece past the end";
          placed.samples[at] = samples[i];
          ++placed.writes[at];
        }
      },
      [&](std::int64_t complete) { placed.complete.push_back(complete); },
      [&](const SongJob& job) { placed.written.push_back(job.song); });
  return placed;
}

// Songs of very different lengths (songs of many pieces among tiny ones,
// empty songs): every frame is written once, with the samples of the songs
// one after another; the songs are reported in order, and the frames complete
// from the start only grow, up to the end.
TEST(RenderInPlace, PiecesCoverTheRenderOnceWithTheSongsInOrder) {
  struct Case {
    const char* name;
    std::vector<int> lines;  // per song; 0: an empty song
  };
  const std::vector<Case> cases = {
      {"a long song first", {200, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"a long song among tiny ones", {1, 1, 1, 1, 200, 1, 1, 1, 1, 1}},
      {"a long song last", {1, 1, 1, 1, 1, 1, 1, 200}},
      {"empty songs between", {0, 3, 0, 0, 25, 0, 1, 0}},
      {"only empty songs", {0, 0, 0, 0, 0}},
      {"fewer songs than threads", {9, 14}},
      {"longer and longer", {0, 1, 2, 5, 10, 20, 40, 60}},
  };
  const JobSound sound{Translator::Jukebox, kTestRate, 1.0f};
  for (const Case& c : cases) {
    const std::vector<SongJob> jobs = JobsOfLines(c.lines);
    const std::vector<std::int16_t> expected = SerialSamples(jobs, sound);
    std::vector<std::int32_t> songs;
    for (const SongJob& job : jobs) songs.push_back(job.song);
    for (const unsigned threads : {2u, 3u, 8u}) {
      const Placed placed = RenderPlaced(jobs, sound, threads, expected.size());
      const std::string where = std::string(c.name) + ", " + std::to_string(threads) + " threads";
      EXPECT_EQ(placed.frames, static_cast<std::int64_t>(expected.size())) << where;
      EXPECT_TRUE(placed.samples == expected) << where;
      EXPECT_TRUE(std::all_of(placed.writes.begin(), placed.writes.end(), [](int n) { return n == 1; })) << where;
      EXPECT_EQ(placed.written, songs) << where;
      EXPECT_TRUE(std::is_sorted(placed.complete.begin(), placed.complete.end())) << where;
      ASSERT_FALSE(placed.complete.empty()) << where;
      EXPECT_EQ(placed.complete.back(), static_cast<std::int64_t>(expected.size())) << where;
    }
  }
}

// Two songs fail, one of them early; whichever worker gets there first, the
// first failure in job order is thrown and no song from it on is reported
// written. A song that cannot be read fails before any is rendered.
TEST(RenderInPlace, TheFirstFailureInJobOrderIsThrown) {
  std::vector<SongJob> jobs = JobsOfLines({20, 20, 20, 100, 20, 20, 20, 20, 20, 20});
  const JobSound sound{Translator::Jukebox, kTestRate, 1.0f};
  std::vector<std::int64_t> starts = {0};
  for (const SongJob& job : jobs) starts.push_back(starts.back() + Counted(job, sound));
  ASSERT_GT(starts[4] - starts[3], 2'000'000);
  const auto songAt = [&](std::int64_t frame) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), frame) - starts.begin()) - 1;
  };
  for (const unsigned threads : {2u, 4u, 8u}) {
    for (int round = 0; round < 5; ++round) {
      std::vector<std::int32_t> written;
      try {
        RenderJobsInPlace(
            jobs, sound, threads,
            [&](std::int64_t first, std::span<const std::int16_t> samples) {
              // Song 7 fails at once; song 4, of several pieces, at its last.
              if (songAt(first) == 6) throw RunTimeError(err::kDiskFull, "out.wav");
              if (first + static_cast<std::int64_t>(samples.size()) == starts[4]) {
                throw RunTimeError(err::kDeviceIoError, "out.wav");
              }
            },
            {}, [&](const SongJob& job) { written.push_back(job.song); });
        ADD_FAILURE() << "no error with " << threads << " threads";
      } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), err::kDeviceIoError) << threads << " threads";
      }
      EXPECT_EQ(written, (std::vector<std::int32_t>{1, 2, 3})) << threads << " threads";
    }
  }

  jobs[5].collectionPath = "/nonexistent/collection.tun";
  jobs[5].lineCount = 1;
  jobs[5].startLine = 1;
  std::size_t pieces = 0;
  try {
    RenderJobsInPlace(jobs, sound, 4, [&](std::int64_t, std::span<const std::int16_t>) { ++pieces; }, {}, {});
    ADD_FAILURE() << "no error for a song that cannot be read";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kFileNotFound);
  }
  EXPECT_EQ(pieces, 0u);
}

std::vector<std::int16_t> Ramp(std::size_t count, int step) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(static_cast<int>(i) * step - 3000);
  return samples;
}

// A WAV file written with `write` into a fresh file in `dir`.
std::string WavFile(const TempDirectory& dir, const std::string& name, const std::function<void(SoundWriter&)>& write) {
  const auto path = dir / name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  SoundWriterSettings settings;
  settings.sampleRate = kTestRate;
  settings.tags.title = "Placed";
  const std::unique_ptr<SoundWriter> writer = MakeSoundWriter(OutputType::Wav, fd, settings, name);
  write(*writer);
  writer->finish();
  ::close(fd);
  return readFile(path);
}

// Samples placed out of order make the same file as samples written in
// order; placed samples dropped leave the file to write() from its first
// frame, as if none had been placed. A pipe takes no placed samples.
TEST(RenderInPlace, AWavFileTakesSamplesAtTheirPlacesOrDropsThem) {
  TempDirectory dir;
  const std::vector<std::int16_t> samples = Ramp(5000, 7);
  const std::vector<std::int16_t> other = Ramp(1234, -5);
  const std::span<const std::int16_t> all(samples);
  const std::string inOrder = WavFile(dir, "in-order.wav", [&](SoundWriter& writer) { writer.write(samples); });
  const std::string placed = WavFile(dir, "placed.wav", [&](SoundWriter& writer) {
    ASSERT_NE(writer.placed(), nullptr);
    writer.placed()->writeAt(3000, all.subspan(3000));
    writer.placed()->writeAt(0, all.first(1000));
    writer.placed()->writeAt(1000, all.subspan(1000, 2000));
    writer.placed()->placedAll(static_cast<std::int64_t>(samples.size()));
  });
  EXPECT_TRUE(placed == inOrder) << placed.size() << " bytes against " << inOrder.size();

  const std::string otherInOrder = WavFile(dir, "other.wav", [&](SoundWriter& writer) { writer.write(other); });
  const std::string dropped = WavFile(dir, "dropped.wav", [&](SoundWriter& writer) {
    writer.placed()->writeAt(2000, all.subspan(2000));
    writer.placed()->writeAt(0, all.first(2000));
    writer.placed()->discardPlaced();
    writer.write(other);
  });
  EXPECT_TRUE(dropped == otherInOrder) << dropped.size() << " bytes against " << otherInOrder.size();

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  {
    const std::unique_ptr<SoundWriter> writer = MakeSoundWriter(OutputType::Wav, pipeEnds[1], {}, "pipe");
    EXPECT_EQ(writer->placed(), nullptr);
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A forced render over an existing file (and a name linked to it) replaces
// the name with the new sound; the old file's bytes are not touched, as its
// other name shows.
TEST(RenderInPlace, AForcedRenderLeavesTheReplacedFileAsItWas) {
  TempDirectory dir;
  std::string collection = "; $TITLE Two\r\n";
  for (int song = 1; song <= 6; ++song) {
    collection += "; $SONG " + std::to_string(song) + "\r\nicdefgab\r\n; $SONG ENDS\r\n";
  }
  writeFile(dir / "two.tun", collection + "; $SONGS END\r\n");
  const std::string old(3u << 20, 'o');
  writeFile(dir / "out.wav", old);
  ASSERT_EQ(::link((dir / "out.wav").c_str(), (dir / "kept.wav").c_str()), 0);
  RenderRequest request;
  request.collectionPath = (dir / "two.tun").string();
  request.output = dir / "out.wav";
  request.force = true;
  request.threads = 4;
  RenderSongs(request);
  request.output = dir / "fresh.wav";
  request.force = false;
  RenderSongs(request);
  EXPECT_TRUE(readFile(dir / "out.wav") == readFile(dir / "fresh.wav"));
  EXPECT_TRUE(readFile(dir / "kept.wav") == old);
}

}  // namespace
}  // namespace melotar::cli
