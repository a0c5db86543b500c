#pragma once
// melotar's four commands behind RunMelotar (Cli.cpp, which parses the
// options): what each takes, and the pieces they share.
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "melotar/Cli.h"
#include "melotar/InputFile.h"
#include "melotar/SongPlayback.h"
#include "melotar/render/Render.h"
#include "music/Extractor.h"

namespace melotar {

// A failure the user can act on, already worded as its one line.
struct CommandFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TranslatorChoice {
  std::string translator = "jukebox";
  std::string engine;

  Translator resolve() const;
};

// -q: only errors; -v: a line per world or song as well.
struct Verbosity {
  bool quiet = false;
  bool verbose = false;
};

bool StderrIsTerminal();

// Refuses, before any work, what the output cannot take (UsageError): a name
// without a known type, a quality for a lossless type, a rate the encoder
// does not have, and for MIDI, which holds notes, not samples, --quality,
// --rate and --volume alike. `given` says which of them the user gave.
void CheckSoundOptions(const RenderRequest& request, std::optional<int> rate, std::optional<int> volume);

// A mistake in the command line found after parsing: exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct InfoArgs {
  std::vector<std::string> files;
  bool json = false;
  std::string engine;
  Verbosity verbosity;
};

int RunInfo(const InfoArgs& args, std::ostream& out, std::ostream& err);

struct RenderArgs {
  std::vector<std::string> files;  // TUN files, worlds, ZIP archives, folders
  bool recursive = false;          // a folder's sub-folders too
  std::vector<std::int32_t> songs;
  std::string output;
  std::string type;
  TranslatorChoice choice;
  std::optional<int> sampleRate;  // unset: kDefaultSampleRate
  std::optional<double> quality;
  unsigned jobs = 0;
  std::optional<int> volumePercent;  // of the normal level; unset: 100
  bool force = false;
  bool split = false;
  Verbosity verbosity;
};

int RunRender(const RenderArgs& args, std::ostream& out, std::ostream& err);

struct RenderInput;

// `render --split` over the collections of the run: a summary line per file;
// status 1 when a song lost its name to an earlier one.
int RunSplitRender(const RenderArgs& args, const RenderRequest& request, const std::vector<RenderInput>& inputs,
                   std::ostream& out, std::ostream& err);

// "1 song, " or "N songs, ".
std::string SongCount(std::size_t songs);

struct LineArgs {
  std::string musicLine;
  std::string output;
  std::string type;
  TranslatorChoice choice;
  std::optional<int> sampleRate;  // unset: kDefaultSampleRate
  std::optional<double> quality;
  std::optional<int> volumePercent;  // unset: MELOTAR_VOLUME, else 100
  bool force = false;
  Verbosity verbosity;
};

int RunLine(const LineArgs& args, std::ostream& out, std::ostream& err);

struct ExtractArgs {
  std::vector<std::string> worlds;
  std::string directory = ".";
  std::int32_t minimumLineLength = kDefaultMinimumLineLength;
  bool force = false;
  bool titles = false;
  bool exact = false;  // "#play" only in lower case, as tunemine reads it
  unsigned jobs = 0;
  Verbosity verbosity;
};

int RunExtract(const ExtractArgs& args, std::ostream& out, std::ostream& err);

struct JoinArgs {
  std::vector<std::string> songs;  // FILE or FILE:SONGS
  std::string output;
  std::string title;  // "": the output's name without its extension
  bool force = false;
  Verbosity verbosity;
};

int RunJoin(const JoinArgs& args, std::ostream& out, std::ostream& err);

}  // namespace melotar
