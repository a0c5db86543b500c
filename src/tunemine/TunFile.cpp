/*
 * Passes the extractor's text on to a WholeFile, which replaces an existing file on commit and is
 * told the world's identity as an input.
 */
#include "tunemine/TunFile.h"

namespace melotar {

namespace {

WholeFileRules RulesFor(const WorldFile& world) {
  WholeFileRules rules;
  rules.replace = true;
  rules.inputs.push_back({world.device(), world.inode()});
  return rules;
}

}  // namespace

TunFile::TunFile(const std::string& path, const WorldFile& world) : file_(path, RulesFor(world)) {}

void TunFile::write(std::string_view text) { file_.write(text); }

void TunFile::close() { file_.commit(); }

}  // namespace melotar
