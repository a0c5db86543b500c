// The layout of a TUN file as its writers assemble it, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "common/TunMarkers.h"

namespace melotar {
namespace {

TEST(TunLayoutTest, HeaderSongsClosingAndTitleLinesMakeTheFile) {
  std::string file;
  const auto line = [&](std::string_view text) {
    file += text;
    file += tun::kLineEnd;
  };
  for (const std::string& header : tun::HeaderLines("Town", "01-31-1999", "13:45:00")) line(header);
  line(tun::SongStartLine(1));
  line("tcdefg");
  line(tun::kSongEndsLine);
  line(tun::SongStartLine(12));
  line("icegc");
  for (const std::string_view closing : tun::kClosingLines) line(closing);
  file += tun::SongTitleLine(12, "Evening walk");
  EXPECT_EQ(file,
            "; Melotar File v1.0\r\n; $TITLE Town\r\n; $GENDATE 01-31-1999\r\n; $GENTIME 13:45:00\r\n"
            "; $SONGS BEGIN\r\n; $SONG 1\r\ntcdefg\r\n; $SONG ENDS\r\n; $SONG 12\r\nicegc\r\n"
            "; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n; $SONG TITLE 12 Evening walk\r\n");
}

// A line end in a name would end the title line and could forge a marker
// line after it: each CR and LF becomes a blank, other bytes stay.
TEST(TunLayoutTest, ATitleLineHoldsNoLineEnd) {
  EXPECT_EQ(tun::SongTitleLine(3, "One\r\n; $SONG 9\rx\ny\t"), "; $SONG TITLE 3 One  ; $SONG 9 x y\t\r\n");
  EXPECT_EQ(tun::SongTitleLine(500, ""), "; $SONG TITLE 500 \r\n");
}

// Every marker the library would find loses its "$", a marker inside another
// ("$SONG " in "$SONGS ") included; a "$" that starts no marker stays.
TEST(TunLayoutTest, BlankMarkersLeavesNoMarkerToFind) {
  const struct {
    std::string text, blanked;
  } cases[] = {{"Best $TITLE ever", "Best  TITLE ever"},
               {"$SONG 1 and $SONGS END", " SONG 1 and  SONGS END"},
               {"$$SONG 1", "$ SONG 1"},
               {"$5 and $SONG9", "$5 and $SONG9"},
               {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(tun::BlankMarkers(c.text), c.blanked) << c.text;
    EXPECT_TRUE(tun::FirstMarkerIn(tun::BlankMarkers(c.text)).empty()) << c.text;
  }
}

}  // namespace
}  // namespace melotar
