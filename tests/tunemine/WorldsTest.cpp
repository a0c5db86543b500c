// Every real world file extracts without error, and the music lines written
// are exactly the lines that pass the "#play" and length tests, counted here
// by a plain split of the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TunemineTestSupport.h"
#include "music/Extractor.h"
#include "tunemine/TunFile.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

// The error code keeps a missing directory from throwing: the iterator is then at its end, the
// list stays empty and the test skips. Directory order is unspecified, so sorting gives every run
// the same sequence.
std::vector<fs::path> worldFiles() {
  std::vector<fs::path> worlds;
  const fs::path dir = fs::path(MELOTAR_SHARED_DIR) / "worlds";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    std::string extension = entry.path().extension().string();
    // Lower-casing lets .ZZT and .zzt both pass. The lambda takes unsigned char because
    // std::tolower is undefined for the negative values a plain char may hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (extension == ".zzt") worlds.push_back(entry.path());
  }
  std::sort(worlds.begin(), worlds.end());
  return worlds;
}

struct IndependentCount {
  long musicLines = 0;
  long virtualLines = 0;
};

// Judges a line at each CR or LF byte on its own, so the pair CR LF ends two lines: "a", CR, LF,
// "b" counts as "a", an empty line and "b", three virtual lines.
IndependentCount countByHand(const std::string& bytes, int minimumLineLength) {
  IndependentCount count;
  std::string line;
  auto judge = [&] {
    ++count.virtualLines;
    // The 6 is the length of "#play " with its space. With a minimum of 6 a line needs 12
    // characters: "#play cdefga" counts, "#play cdefg" does not.
    if (line.rfind("#play", 0) == 0 && static_cast<long>(line.size()) >= minimumLineLength + 6) ++count.musicLines;
    line.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      judge();
    } else {
      line += bytes[i];
    }
  }
  // Text after the last line end is a line too, but a file that ends in CR or LF gets no extra
  // empty one.
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') judge();
  return count;
}

TEST(RealWorlds, MusicLinesMatchAnIndependentCount) {
  const auto worlds = worldFiles();
  if (worlds.empty()) GTEST_SKIP() << "no world files in " << MELOTAR_SHARED_DIR << "/worlds";
  long totalMusic = 0;
  for (const auto& path : worlds) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    for (int minimumLineLength : {6, 1, 20}) {
      const auto expected = countByHand(bytes.str(), minimumLineLength);
      WorldFile world(path.string());
      testing::StringSink tun;
      ExtractionSettings settings;
      settings.title = path.stem().string();
      settings.minimumLineLength = minimumLineLength;
      const auto result = ExtractMusic(world, tun, settings);
      EXPECT_EQ(result.musicLines, expected.musicLines) << path << " min " << minimumLineLength;
      EXPECT_EQ(result.virtualLines, expected.virtualLines) << path;
      EXPECT_EQ(result.bytesRead, fs::file_size(path)) << path;
      // The written file agrees: every line that is not a marker is music.
      const auto lines = testing::tunLines(tun.text());
      const long written =
          std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(";", 0) != 0; });
      EXPECT_EQ(written, expected.musicLines) << path;
      // The end marker shares the prefix "; $SONG ", so it is left out by its full text.
      const long songStarts = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("; $SONG ", 0) == 0 && l != "; $SONG ENDS";
      });
      EXPECT_EQ(songStarts, result.songsFound) << path;
      EXPECT_EQ(lines.back(), "; $EOF") << path;
      // Each world is run three times; adding only the run with minimum 6 counts its music once.
      if (minimumLineLength == 6) totalMusic += expected.musicLines;
    }
  }
  EXPECT_GT(totalMusic, 100) << "the worlds hold music";
}

}  // namespace
}  // namespace melotar
