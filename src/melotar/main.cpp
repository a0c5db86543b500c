#include <iostream>

#include "melotar/Cli.h"
#include "melotar/TemporaryFiles.h"
#include "platform/StandardOutput.h"

int main(int argc, char** argv) {
  melotar::CheckedStandardOutput standardOutput;
  melotar::cli::InstallTemporaryFileCleanup();
  const int status = melotar::cli::RunMelotar(argc, argv, std::cout, std::cerr);
  return standardOutput.Finish("melotar", status, std::cerr);
}
