// writeAll: a buffer larger than a pipe holds arrives whole; a failed write
// raises RunTimeError naming the file, or says the output is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "common/RunTimeError.h"
#include "platform/WriteAll.h"

namespace melotar {
namespace {

TEST(WriteAll, ABufferLargerThanThePipeArrivesWhole) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(got));
  });
  writeAll(ends[1], bytes, "pipe");
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received, bytes);
}

TEST(WriteAll, AFailedWriteRaisesARunTimeErrorNamingTheFile) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  try {
    writeAll(full, "x", "somewhere.tun");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDiskFull);
    EXPECT_EQ(error.where(), "somewhere.tun");
  }
  ::close(full);
}

// Nowhere to write (a descriptor not open for writing, or closed) is said as
// such, not as a device error.
TEST(WriteAll, ADescriptorThatCannotBeWrittenIsClosed) {
  const int readOnly = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(readOnly, 0);
  try {
    writeAll(readOnly, "x", "standard output");
    ADD_FAILURE() << "no error";
  } catch (const ClosedOutput& error) {
    EXPECT_STREQ(error.what(), "standard output: closed");
  }
  ::close(readOnly);
  EXPECT_THROW(writeAll(readOnly, "x", "gone"), ClosedOutput);
  EXPECT_NO_THROW(writeAll(readOnly + 1000, "", "nothing to write"));
}

}  // namespace
}  // namespace melotar
