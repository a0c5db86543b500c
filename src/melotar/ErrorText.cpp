/*
 * Words a run-time error as one line: the message starts in lower case, two error numbers get
 * their own wording, and a known place goes in front.
 */
#include "melotar/ErrorText.h"

#include <cctype>

#include "common/AsciiText.h"

namespace melotar::cli {

std::string ErrorLine(const RunTimeError& error) {
  std::string message = error.what();
  if (!message.empty()) message[0] = asciiLower(message[0]);
  if (error.number() == err::kFileAlreadyExists) message += " (use --force to overwrite)";
  if (error.number() == err::kFileAlreadyOpen) message = "is the input file itself";
  return error.where().empty() ? message : error.where() + ": " + message;
}

}  // namespace melotar::cli
