// The line a command prints for a failure it caught.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "melotar/ErrorText.h"

namespace melotar {
namespace {

// CaughtFailureLine takes no argument and works on the exception being handled, so it has to be
// called inside the catch block. What it rethrows leaves this helper too.
std::string lineFor(const std::function<void()>& fail) {
  try {
    fail();
  } catch (const std::exception&) {
    return CaughtFailureLine();
  }
  return "nothing thrown";
}

TEST(CaughtFailureLineTest, NamesTheFailuresACommandReportsAndLetsOthersGoOn) {
  EXPECT_EQ(lineFor([] { throw RunTimeError(err::kFileNotFound, "town.tun"); }), "town.tun: file not found");
  EXPECT_EQ(lineFor([] { throw RunTimeError(err::kFileAlreadyExists, "out.wav"); }),
            "out.wav: file already exists (use --force to overwrite)");
  EXPECT_EQ(lineFor([] { throw Refusal("town.zip: holds no world"); }), "town.zip: holds no world");
  EXPECT_EQ(lineFor([] { throw std::invalid_argument("-t: no such type"); }), "-t: no such type");
  // std::length_error is a std::logic_error just as std::invalid_argument is, so this holds only
  // while the handler matches the narrower type.
  EXPECT_THROW(lineFor([] { throw std::length_error("other"); }), std::length_error);
}

}  // namespace
}  // namespace melotar
