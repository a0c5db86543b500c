/*
 * Registers options with the CLI11 parser together with checks that run later, when check is
 * called for the command. Until then the checks wait in a list per command, holding pointers and
 * references to options and targets, which must therefore still exist at that time. Number options
 * land as text in texts_ and reach their target only through their check, while choices are
 * written to the target by the parser itself.
 */
#include "melotar/CliOptions.h"

#include <algorithm>

#include "melotar/CliCommands.h"
#include "melotar/CliNumbers.h"

namespace melotar {
namespace {

// Two choices read "a or b", three "a, b or c".
std::string ChoiceList(const std::vector<std::string>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i)
    text += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
  return text;
}

}  // namespace

std::string OptionChecks::LongName(const CLI::Option& option) {
  if (!option.get_lnames().empty()) return "--" + option.get_lnames().front();
  if (!option.get_snames().empty()) return "-" + option.get_snames().front();
  return option.get_type_name();
}

// Lets the template in the header reach WholeOption without including CliNumbers.h there.
std::int64_t OptionChecks::WholeOf(const std::string& option, const std::string& text, std::int64_t least,
                                   std::int64_t most) {
  return WholeOption(option, text, least, most);
}

CLI::Option* OptionChecks::decimal(CLI::App& command, const std::string& names, std::optional<double>& target,
                                   double least, double most, const std::string& valueName,
                                   const std::string& description) {
  // A deque keeps references to its elements valid as it grows at the end, so the parser and the
  // check can both hold this one.
  std::string& text = texts_.emplace_back();
  CLI::Option* option = command.add_option(names, text, description)->type_name(valueName);
  add(command, [option, &text, &target, least, most] {
    // An option not given leaves its target as it was, here an unset optional unless the caller
    // filled it.
    if (option->count() > 0) target = DecimalOption(LongName(*option), text, least, most);
  });
  return option;
}

CLI::Option* OptionChecks::choice(CLI::App& command, const std::string& names, std::string& target,
                                  std::vector<std::string> choices, const std::string& valueName,
                                  const std::string& description) {
  CLI::Option* option = command.add_option(names, target, description)->type_name(valueName);
  add(command, [option, &target, choices = std::move(choices)] {
    // A default in the target is not compared with the choices, since only a value the user gave
    // is checked.
    if (option->count() > 0 && std::find(choices.begin(), choices.end(), target) == choices.end())
      throw UsageError(LongName(*option) + " '" + target + "': must be " + ChoiceList(choices));
  });
  return option;
}

void OptionChecks::required(CLI::App& command, CLI::Option* option, const std::string& missing) {
  add(command, [option, missing, name = command.get_name()] {
    if (option->count() == 0) throw UsageError(name + " needs " + missing);
  });
}

void OptionChecks::exclusive(CLI::App& command, CLI::Option* one, CLI::Option* other) {
  add(command, [one, other] {
    if (one->count() > 0 && other->count() > 0)
      throw UsageError(LongName(*one) + " and " + LongName(*other) + " cannot be given together");
  });
}

void OptionChecks::add(CLI::App& command, std::function<void()> check) {
  // Checks are filed under the command's address and run in the order they were added.
  checks_[&command].push_back(std::move(check));
}

void OptionChecks::check(const CLI::App& command) const {
  const auto found = checks_.find(&command);
  if (found == checks_.end()) return;
  // The first check that throws ends the run, so the user sees one mistake at a time.
  for (const auto& check : found->second) check();
}

}  // namespace melotar
