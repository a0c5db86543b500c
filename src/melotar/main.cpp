/*
 * Sets up the output check and temporary-file cleanup before running the command line, then
 * returns what the check makes of its status.
 */
#include <iostream>

#include "melotar/Cli.h"
#include "platform/StandardOutput.h"
#include "platform/TemporaryFiles.h"

int main(int argc, char** argv) {
  melotar::CheckedStandardOutput standardOutput;
  melotar::InstallTemporaryFileCleanup();
  const int status = melotar::RunMelotar(argc, argv, std::cout, std::cerr);
  return standardOutput.Finish("melotar", status, std::cerr);
}
