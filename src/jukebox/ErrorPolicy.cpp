/*
 * Builds the texts the player leaves behind when it ends: ErrorReport words the failure, through
 * DescribeRunTimeError for run-time errors, and closes with the farewell line.
 */
#include "jukebox/ErrorPolicy.h"

#include "common/NumberText.h"
#include "jukebox/StartUp.h"

namespace melotar {

std::string DescribeRunTimeError(const RunTimeError& error) {
  std::string text = std::string(error.what()) + " (error " + plainDecimal(error.number()) + ")";
  if (!error.where().empty()) text += " in " + error.where();
  return text;
}

std::vector<std::string> ErrorReport(const std::exception& error) {
  std::string report;
  // The pointer cast gives null for an exception of another type, which falls to the general
  // wording.
  if (const auto* runTime = dynamic_cast<const RunTimeError*>(&error)) {
    report = DescribeRunTimeError(*runTime);
  } else {
    report = std::string("Unexpected failure: ") + error.what();
  }
  return {"JUKEBOX stopped: " + report, "", FarewellLine(), ""};
}

std::string FarewellLine() { return "Thank you for using JUKEBOX v" + std::string(kPlayerVersion) + "."; }

}  // namespace melotar
