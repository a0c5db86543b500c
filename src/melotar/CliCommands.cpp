/*
 * Settles which translator a choice means, an engine of "zzt" overriding the name, and whether
 * stderr is a terminal.
 */
#include "melotar/CliCommands.h"

#include "melotar/ProgressBar.h"
#include "platform/StandardStreams.h"

namespace melotar {

Translator TranslatorChoice::resolve() const {
  if (engine == "zzt") return Translator::Zzt;
  return TranslatorNamed(translator).value_or(Translator::Jukebox);
}

bool StderrIsTerminal() { return IsTerminal(StandardStream::Error); }

}  // namespace melotar
