/*
 * Words the failure being handled as one line for the user. CaughtFailureLine sorts the exception
 * by type and hands a RunTimeError to ErrorLine, which replaces or extends the message for a few
 * error numbers.
 */
#include "melotar/ErrorText.h"

#include <cctype>

#include "common/AsciiText.h"
#include "platform/ReadOnlyMount.h"

namespace melotar {

std::string ErrorLine(const RunTimeError& error) {
  std::string message = error.what();
  if (!message.empty()) message[0] = asciiLower(message[0]);
  if (error.number() == err::kFileAlreadyExists) message += " (use --force to overwrite)";
  if (error.number() == err::kFileAlreadyOpen) message = "is the input file itself";
  // Denied by the mount, not by the file's owner or mode.
  if (error.number() == err::kPermissionDenied && !error.where().empty() && OnReadOnlyFileSystem(error.where()))
    message = "read-only file system";
  return error.where().empty() ? message : error.where() + ": " + message;
}

std::string CaughtFailureLine() {
  try {
    // Rethrows the exception in flight so the handlers below can match its type; with none in
    // flight this would end in std::terminate.
    throw;
  } catch (const RunTimeError& error) {
    return ErrorLine(error);
  } catch (const std::invalid_argument& error) {
    return error.what();
  } catch (const Refusal& error) {
    return error.what();
  }
}

}  // namespace melotar
