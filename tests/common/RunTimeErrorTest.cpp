/*
 * Checks that a run-time error keeps its number and place and finds its message by number, and
 * that errno values turn into these numbers, both by direct conversion and through the helper that
 * throws.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {
namespace {

TEST(RunTimeError, CarriesNumberMessageAndPlace) {
  const struct {
    int number;
    const char* message;
  } cases[] = {{5, "Illegal function call"},   {53, "File not found"},
               {55, "File already open"},      {61, "Disk full"},
               {62, "Input past end of file"}, {70, "Permission denied"},
               {76, "Path not found"},         {380, "Invalid property value"},
               {999, "Unprintable error"}};
  for (const auto& c : cases) {
    RunTimeError e(c.number, "GotoLine");
    EXPECT_EQ(e.number(), c.number);
    EXPECT_STREQ(e.what(), c.message) << c.number;
    EXPECT_EQ(e.where(), "GotoLine");
  }
}

TEST(RunTimeError, ErrnoMapsToFileErrors) {
  // EACCES and EROFS both give 70, so the number alone does not tell which errno was behind it.
  const struct {
    int errnoValue;
    int number;
  } cases[] = {{ENOENT, 53}, {EACCES, 70}, {EROFS, 70}, {ENOSPC, 61}, {ENOTDIR, 76}, {EIO, 57}};
  // The streamed value names the failing row, since the loop goes on after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(errorNumberFromErrno(c.errnoValue), c.number) << c.errnoValue;
  try {
    throwFromErrno(ENOSPC, "out.tun");
    FAIL() << "no throw";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), 61);
    EXPECT_EQ(e.where(), "out.tun");
  }
}

}  // namespace
}  // namespace melotar
