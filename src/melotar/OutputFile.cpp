/*
 * Puts melotar's wording on top of WholeFile. Checking, opening and committing a target each catch
 * TargetRefused and pass it to Reword, which turns three problems into a Refusal and throws the
 * rest on unchanged. RefuseOwnInput stands apart: it compares the target with an input and is
 * called by the command itself.
 */
#include "melotar/OutputFile.h"

#include <system_error>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"

namespace melotar {
namespace {

WholeFileRules RulesFor(bool force) {
  WholeFileRules rules;
  rules.replace = force;
  return rules;
}

// The refusals that melotar words itself; the rest keep their error number.
[[noreturn]] void Reword(const TargetRefused& refused) {
  const std::string& name = refused.where();
  switch (refused.problem()) {
    case TargetProblem::Directory: throw Refusal(name + ": is a directory");
    case TargetProblem::NotRegular: throw Refusal(name + ": is not a regular file");
    case TargetProblem::ForeignLink: throw Refusal(name + ": is another user's symbolic link");
    default: throw refused;
  }
}

WholeFile MakeFile(const std::filesystem::path& target, bool force) {
  try {
    return WholeFile(target.string(), RulesFor(force));
  } catch (const TargetRefused& refused) {
    // Reword does not return, so no value is needed after it.
    Reword(refused);
  }
}

}  // namespace

void CheckOutputTarget(const std::filesystem::path& target, bool force) {
  try {
    CheckWholeFileTarget(target.string(), RulesFor(force));
  } catch (const TargetRefused& refused) {
    Reword(refused);
  }
}

void RefuseOwnInput(const std::filesystem::path& input, const std::filesystem::path& target) {
  if (target == "-") return;
  std::error_code error;
  // equivalent compares the files, not the spelling of their paths, so a link to the input
  // matches. A target that does not exist yet passes.
  if (std::filesystem::equivalent(input, target, error) && !error)
    throw RunTimeError(err::kFileAlreadyOpen, target.string());
}

OutputFile::OutputFile(const std::filesystem::path& target, bool force) : file_(MakeFile(target, force)) {}

void OutputFile::commit() {
  try {
    file_.commit();
  } catch (const TargetRefused& refused) {
    Reword(refused);
  }
}

}  // namespace melotar
