#pragma once
// Numbered run-time errors with the standard BASIC messages. Every failure of
// the tone output and of file access is raised as one of these; each program
// decides in one place what to do with them.
#include <stdexcept>
#include <string>
#include <string_view>

namespace melotar {

namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
// Raised by the forms engine for a list index or property value out of range.
inline constexpr int kInvalidPropertyValue = 380;
}  // namespace err

// The standard message for an error number ("Illegal function call" for 5);
// "Unprintable error" for a number without one.
std::string_view standardMessage(int errorNumber);

// Maps an errno value from a failed file operation to the error number a
// DOS program would have seen (ENOENT 53, EACCES 70, ENOSPC 61 ...).
int errorNumberFromErrno(int errnoValue);

class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int errorNumber, std::string where = {});
  int number() const { return number_; }
  // Where it happened (a routine or a file name), possibly empty.
  const std::string& where() const { return where_; }

 private:
  int number_;
  std::string where_;
};

// Throws RunTimeError with the number that matches errno (see above).
[[noreturn]] void throwFromErrno(int errnoValue, std::string where = {});

}  // namespace melotar
