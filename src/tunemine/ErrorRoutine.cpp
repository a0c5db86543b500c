#include "tunemine/ErrorRoutine.h"

#include "common/NumberText.h"
#include "common/RunTimeError.h"

namespace melotar {

std::string TunemineErrorMessage(int errorNumber) {
  switch (errorNumber) {
    case kInternalErrorNumber: return "Internal error, can't continue.";
    case err::kBadFileNameOrNumber: return "Error: Bad filename.";
    case err::kFileNotFound: return "Error: Bad filename or file not found.";
    case err::kBadFileMode: return "Error: Bad file mode.";
    // Kept from the program's design: the output naming the world itself
    // (error 55, file already open) is reported as a device error. Pinned by
    // TunemineErrorMessage.ChosenByErrorNumber and
    // TunemineBinary.AbortAndMissingWorldCreateNothing.
    case err::kFileAlreadyOpen: return "Error: Device I/O error.";
    case err::kDiskFull: return "Disk full, can't continue.";
    default: return "Internal error" + numberText(errorNumber) + " ";
  }
}

void ReportTunemineError(Console& console, int errorNumber) {
  console.writeLine();
  console.writeLine(TunemineErrorMessage(errorNumber));
  console.setForeground(7);
  console.flush();
}

}  // namespace melotar
