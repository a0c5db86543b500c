/*
 * Helpers the commands share: one settles which translator plays, another puts the user's own file
 * name back into messages.
 */
#include "melotar/CliCommands.h"

#include "melotar/ProgressBar.h"
#include "platform/StandardStreams.h"

namespace melotar::cli {

Translator TranslatorChoice::resolve() const {
  if (engine == "zzt") return Translator::Zzt;
  return TranslatorNamed(translator).value_or(Translator::Jukebox);
}

bool StderrIsTerminal() { return IsTerminal(StandardStream::Error); }

std::string ShownAsGiven(std::string message, const InputPath& input, const std::string& given) {
  if (input.path() == given) return message;
  for (std::size_t at = message.find(input.path()); at != std::string::npos; at = message.find(input.path(), at)) {
    message.replace(at, input.path().size(), given);
    // Searching on after the inserted name keeps the loop finite even if `given` contains the
    // path.
    at += given.size();
  }
  return message;
}

}  // namespace melotar::cli
