#pragma once
// melotar's options as typed, checked by its own rules once the command line
// is split into options and values: numbers (CliNumbers.h), choices, names
// that must be given and options that exclude each other. Each check belongs
// to its command and runs only when that command was given.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace melotar {

class OptionChecks {
 public:
  // An option whose value is a whole number from `least` to `most`.
  template <typename Whole>
  CLI::Option* whole(CLI::App& command, const std::string& names, Whole& target, std::int64_t least, std::int64_t most,
                     const std::string& valueName, const std::string& description) {
    std::string& text = texts_.emplace_back();
    CLI::Option* option = command.add_option(names, text, description)->type_name(valueName);
    add(command, [option, &text, &target, least, most] {
      if (option->count() > 0) target = static_cast<Whole>(WholeOf(LongName(*option), text, least, most));
    });
    return option;
  }

  // An option whose value is a number from `least` to `most`, a fraction allowed.
  CLI::Option* decimal(CLI::App& command, const std::string& names, std::optional<double>& target, double least,
                       double most, const std::string& valueName, const std::string& description);

  // An option whose value is one of `choices`.
  CLI::Option* choice(CLI::App& command, const std::string& names, std::string& target,
                      std::vector<std::string> choices, const std::string& valueName, const std::string& description);

  // A value without which the command cannot run: "render needs -o".
  void required(CLI::App& command, CLI::Option* option, const std::string& missing);

  // Two options that cannot be given together.
  void exclusive(CLI::App& command, CLI::Option* one, CLI::Option* other);

  // Any other check of `command`, run after those above.
  void add(CLI::App& command, std::function<void()> check);

  // Runs the checks of `command`. Throws UsageError.
  void check(const CLI::App& command) const;

  static std::string LongName(const CLI::Option& option);

 private:
  static std::int64_t WholeOf(const std::string& option, const std::string& text, std::int64_t least,
                              std::int64_t most);

  std::deque<std::string> texts_;  // where the values land, at fixed addresses
  std::map<const CLI::App*, std::vector<std::function<void()>>> checks_;
};

}  // namespace melotar
