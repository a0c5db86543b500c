/*
 * Turns a RunTimeError into a single line, with the place in front when the error carries one.
 */
#include "cli/ErrorText.h"

#include <cctype>

namespace melotar::cli {

std::string ErrorLine(const RunTimeError& error) {
  std::string message = error.what();
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  if (error.number() == err::kFileAlreadyExists) message += " (use --force to overwrite)";
  // Replaces the whole text, where the line above only appends.
  if (error.number() == err::kFileAlreadyOpen) message = "is the input file itself";
  return error.where().empty() ? message : error.where() + ": " + message;
}

}  // namespace melotar::cli
