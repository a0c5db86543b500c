/*
 * Builds a command's help page from what the CLI11 parser knows: positionals, options and
 * subcommands become rows of separate sections, and HelpText lays the page out. Empty argument and
 * command sections are left out, while the options section is never empty.
 */
#include "melotar/CliHelp.h"

#include <vector>

#include "common/HelpLayout.h"

namespace melotar {
namespace {

// "-o, --output FILE", and "    --rate HZ" where there is no short name, so
// the long names line up.
std::string OptionName(const CLI::Option& option) {
  std::string name = option.get_snames().empty() ? "    " : "-" + option.get_snames().front() + ", ";
  if (!option.get_lnames().empty()) name += "--" + option.get_lnames().front();
  // A flag has type size 0, so it gets no value name after it.
  if (option.get_type_size() != 0) name += " " + option.get_type_name();
  return name;
}

}  // namespace

std::string CommandHelp(CLI::App& command, const std::string& usage) {
  HelpPage page;
  page.usage = usage;
  page.description = command.get_description() + "\n";
  HelpSection arguments{"Arguments", {}};
  HelpSection options{"Options", {}};
  for (const CLI::Option* option : command.get_options()) {
    // These two get fixed rows after the loop, so listing them here would show them twice.
    if (option == command.get_help_ptr() || option == command.get_version_ptr()) continue;
    if (option->get_positional()) {
      arguments.rows.push_back({option->get_type_name(), option->get_description()});
    } else {
      options.rows.push_back({OptionName(*option), option->get_description()});
    }
  }
  options.rows.push_back(HelpOptionRow());
  options.rows.push_back(VersionOptionRow());
  HelpSection commands{"Commands", {}};
  // The filter that accepts everything matters: without one, CLI11 returns only the subcommands
  // found on the command line.
  for (const CLI::App* sub : command.get_subcommands([](CLI::App*) { return true; }))
    commands.rows.push_back({sub->get_name(), sub->get_description()});
  if (!arguments.rows.empty()) page.sections.push_back(arguments);
  if (!commands.rows.empty()) page.sections.push_back(commands);
  page.sections.push_back(options);
  page.footer = command.get_footer();
  return HelpText(page);
}

}  // namespace melotar
