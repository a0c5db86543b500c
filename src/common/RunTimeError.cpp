/*
 * Links an errno value, a BASIC error number and its message. throwFromErrno maps the first to the
 * second and the RunTimeError constructor looks up the third, so a throw site supplies only a
 * number and a place.
 */
#include "common/RunTimeError.h"

#include <cerrno>

namespace melotar {

std::string_view standardMessage(int errorNumber) {
  switch (errorNumber) {
    case 5: return "Illegal function call";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 56: return "FIELD statement active";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 69: return "Communication-buffer overflow";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 73: return "Advanced feature unavailable";
    case 74: return "Rename across disks";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 380: return "Invalid property value";
    default: return "Unprintable error";
  }
}

// Several errno values share one number, so the exception cannot give the errno value back. Values
// not listed, 0 included, become 57.
int errorNumberFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return err::kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return err::kPermissionDenied;
    // A used-up quota and a file over the size limit count as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::kDiskFull;
    case ENOTDIR: return err::kPathNotFound;
    case EISDIR:
    case ELOOP: return err::kPathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL: return err::kBadFileName;
    case EMFILE:
    case ENFILE: return err::kTooManyFiles;
    case EEXIST: return err::kFileAlreadyExists;
    case EBUSY: return err::kFileAlreadyOpen;
    case ENXIO:
    case ENODEV: return err::kDiskNotReady;
    default: return err::kDeviceIoError;
  }
}

// what() carries only the message, without the place. A number missing from the table is still
// kept for number().
RunTimeError::RunTimeError(int errorNumber, std::string where)
    : std::runtime_error(std::string(standardMessage(errorNumber))), number_(errorNumber), where_(std::move(where)) {}

// The caller must read errno before another library call can change it. ENOENT, for example,
// raises 53 with "File not found".
void throwFromErrno(int errnoValue, std::string where) {
  throw RunTimeError(errorNumberFromErrno(errnoValue), std::move(where));
}

}  // namespace melotar
