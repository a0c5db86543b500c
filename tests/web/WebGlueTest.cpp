/*
 * Holds the web wrappers to the results of the code below them: a song streamed in float blocks
 * must equal the 16-bit samples the job renderer makes, and its line marks must rise within the
 * song's length. A WebCollection is opened from bytes first, and its source then feeds both the
 * stream and the reference render. The collection tests compare the messages for files that do not
 * open and the JSON that ties an archive's songs to their worlds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "WebCollection.h"
#include "WebSongJobs.h"
#include "WebSongStream.h"
#include "melotar/render/SongJob.h"

namespace melotar::web {
namespace {

// Binary mode keeps CR LF and every other byte as stored. A file that cannot be opened gives an
// empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kSamples = std::string(MELOTAR_SOURCE_DIR) + "/samples/";

// The samples melotar render makes of one song, at full scale.
std::vector<std::int16_t> RenderedSamples(const melotar::CollectionSource& collection, std::int32_t song,
                                          melotar::Translator translator, int rate, int volumePercent) {
  std::vector<std::int16_t> samples;
  melotar::JobCollection reader;
  // Volume comes in per cent and the job sound takes a factor: 40 becomes 0.4.
  const melotar::JobSound sound{translator, rate, static_cast<float>(volumePercent) / 100.0f};
  // The blocks of all jobs are appended in job order, through one reader, so the result is the
  // whole song as one run of samples.
  for (const melotar::SongJob& job : SongJobsOf(collection, {song}, translator)) {
    melotar::RenderJobSamples(job, sound, reader, [&](std::span<const std::int16_t> block) {
      samples.insert(samples.end(), block.begin(), block.end());
    });
  }
  return samples;
}

TEST(WebSongStream, BlocksOfAnySizeAreTheSamplesOfTheRender) {
  WebCollection collection;
  ASSERT_EQ(collection.openFile("ballads.tun", FileText(kSamples + "ballads.tun")), "");
  struct Case {
    const char* translator;
    melotar::Translator chosen;
    std::int32_t song;
    int rate;
    int volume;
    int block;
  };
  // Block sizes run from 1 sample to 1048576, with odd ones such as 777 and 16385 so that block
  // ends fall at uneven places. The name and the enum value in a row must mean the same
  // translator: the stream gets the first, the reference render the second.
  const Case cases[] = {
      {"jukebox", melotar::Translator::Jukebox, 1, 48000, 100, 8192},
      {"jukebox", melotar::Translator::Jukebox, 2, 44100, 100, 1},
      {"jukebox", melotar::Translator::Jukebox, 1, 22050, 40, 16 * 1024 + 1},
      {"studio", melotar::Translator::Notedesk, 1, 48000, 100, 777},
      {"studio", melotar::Translator::Notedesk, 2, 44100, 100, 1 << 20},
      {"zzt", melotar::Translator::Zzt, 1, 48000, 100, 4096},
      {"zzt", melotar::Translator::Zzt, 2, 8000, 70, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.translator) + " song " + std::to_string(c.song) + " block " + std::to_string(c.block));
    const std::vector<std::int16_t> expected = RenderedSamples(collection.source(), c.song, c.chosen, c.rate, c.volume);
    // Without this an empty render and an empty stream would count as equal.
    ASSERT_GT(expected.size(), 1000u);
    WebSongStream stream(collection.source(), c.song, c.translator, c.rate, c.volume);
    EXPECT_EQ(stream.totalSamples(), static_cast<double>(expected.size()));
    std::vector<std::int16_t> streamed;
    while (!stream.ended()) {
      const std::vector<float>& block = stream.next(c.block);
      ASSERT_LE(block.size(), static_cast<std::size_t>(c.block));
      // Only the last block is short.
      if (block.size() < static_cast<std::size_t>(c.block)) {
        EXPECT_TRUE(stream.ended());
      }
      // Undoes the scaling to float: 16384 arrives as 0.5 and goes back to 16384. Dividing a
      // 16-bit value by 32768 is exact in a float, so the cast drops no fraction and the
      // comparison can be for equality.
      for (const float sample : block) streamed.push_back(static_cast<std::int16_t>(sample * 32768.0f));
    }
    EXPECT_EQ(streamed, expected);
    EXPECT_TRUE(stream.next(c.block).empty());
  }
}

TEST(WebSongStream, MarksEveryLineOfTheSongInOrderWithinItsLength) {
  WebCollection collection;
  ASSERT_EQ(collection.openFile("ballads.tun", FileText(kSamples + "ballads.tun")), "");
  for (const char* translator : {"jukebox", "studio"}) {
    SCOPED_TRACE(translator);
    WebSongStream stream(collection.source(), 1, translator, 48000, 100);
    const std::string marks = stream.lineMarksJson();
    // Song 1 has six lines, each starting where the one before it ended.
    std::vector<double> starts;
    // Picks the start positions out of the JSON text in the order they stand there, so the loop
    // below also checks the order of the lines.
    const std::regex start("\"start\": ([0-9]+)");
    for (auto it = std::sregex_iterator(marks.begin(), marks.end(), start); it != std::sregex_iterator(); ++it)
      starts.push_back(std::stod((*it)[1]));
    ASSERT_EQ(starts.size(), 6u) << marks;
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_LT(starts[i - 1], starts[i]);
    EXPECT_LT(starts.back(), stream.totalSamples());
    // The first symbol starts the song; the lines are the translator's own.
    EXPECT_EQ(marks.rfind("[{\"text\": \"qa+hcqdq.eif#qehdq-b\", \"start\": 0, \"marks\": [[1,0]", 0), 0u)
        << marks.substr(0, 80);
  }
}

TEST(WebCollection, OpeningSaysWhatIsWrongWithAFile) {
  const std::string world = FileText(kSamples + "SAMPLE.ZZT");
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // "" when it opens
  };
  const Case cases[] = {
      {"SAMPLE.ZZT", world, ""},
      {"ballads.tun", FileText(kSamples + "ballads.tun"), ""},
      {"EMPTY.ZZT", "", "EMPTY.ZZT: is empty"},
      {"NOTES.SZT", "These are notes.\r\n", "NOTES.SZT: not a ZZT or Super ZZT world"},
      {"X.ZZT", "\xff", "X.ZZT: too short to be a world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebCollection collection;
    EXPECT_EQ(collection.openFile(c.name, c.bytes), c.message);
  }
}

TEST(WebCollection, AnArchiveNamesEachSongsWorld) {
  const std::string world = FileText(kSamples + "SAMPLE.ZZT");
  WebCollection single;
  ASSERT_EQ(single.openFile("SAMPLE.ZZT", world), "");
  // Counts the songs of one world so that the expected list need not fix a number.
  const std::int64_t songs = static_cast<std::int64_t>(single.songsFor("jukebox").size());
  ASSERT_GT(songs, 0);
  std::string worlds = "\"worlds\": [";
  // One entry per song, the index of its world: if the sample had 2 songs, the list would read 0,
  // 0, 1, 1. The closing bracket is added in the comparison, so that a longer list does not match.
  for (std::int64_t i = 0; i < 2 * songs; ++i) worlds += (i ? ", " : "") + std::string(i < songs ? "0" : "1");
  // Two worlds of one file name in two folders are two worlds too.
  const std::vector<std::pair<std::string, std::string>> pairs = {{"FIRST.ZZT", "DOCS/SECOND.ZZT"},
                                                                  {"A/SAME.ZZT", "B/SAME.ZZT"}};
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(second);
    WebCollection collection;
    collection.addArchiveWorld(first, world);
    collection.addArchiveWorld(second, world);
    ASSERT_EQ(collection.finishArchive("PAIR"), "");
    const std::string json = collection.describeJson("jukebox");
    EXPECT_NE(json.find(worlds + "]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"members\": [\"" + first + "\", \"" + second + "\"]"), std::string::npos) << json;
  }

  WebCollection empty;
  EXPECT_EQ(empty.finishArchive("NONE"), "NONE: it holds no world that can be read");
}

}  // namespace
}  // namespace melotar::web
