#include <iostream>

#include "melotar/Cli.h"
#include "melotar/TemporaryFiles.h"

int main(int argc, char** argv) {
  melotar::cli::InstallTemporaryFileCleanup();
  return melotar::cli::RunMelotar(argc, argv, std::cout, std::cerr);
}
