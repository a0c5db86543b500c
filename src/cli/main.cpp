/*
 * Installs the temporary file cleanup before the command line runs.
 */
#include <iostream>

#include "cli/Cli.h"
#include "cli/TemporaryFiles.h"

int main(int argc, char** argv) {
  melotar::cli::InstallTemporaryFileCleanup();
  return melotar::cli::RunMelotar(argc, argv, std::cout, std::cerr);
}
