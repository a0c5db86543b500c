#include <iostream>

#include "cli/Cli.h"

int main(int argc, char** argv) { return melotar::cli::RunMelotar(argc, argv, std::cout, std::cerr); }
