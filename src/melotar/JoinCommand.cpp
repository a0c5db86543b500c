// `melotar join`: one TUN collection of songs copied from several files, as
// jukebox's favourites are made, for scripts.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Cp437.h"
#include "common/HelpLayout.h"
#include "common/RunTimeError.h"
#include "common/TunMarkers.h"
#include "common/VisibleText.h"
#include "melotar/CliCommands.h"
#include "melotar/CliNumbers.h"
#include "melotar/ErrorText.h"
#include "melotar/OutputFile.h"
#include "melotar/RenderInputs.h"
#include "melotar/SongPlayback.h"
#include "music/SongCopies.h"
#include "platform/LocalTime.h"

namespace melotar {
namespace {

// What one argument names once PartOf has split it; CopiesOf then takes the songs from each input
// the file gives.
struct JoinPart {
  std::string file;
  std::vector<std::int32_t> songs;  // empty: every song
};

// "TOWN.ZZT:5" and "a.tun:1-3,7" name songs; a name whose last colon is
// followed by anything but numbers, commas and dashes is a file alone.
JoinPart PartOf(const std::string& given) {
  // Searching from the end keeps earlier colons in the file name: "pack.zip:TOWN.ZZT:5" gives the
  // file "pack.zip:TOWN.ZZT" and song 5.
  const std::size_t colon = given.rfind(':');
  // A colon at either end leaves no file or no songs, so "a.tun:" is taken whole as a file name.
  if (colon == std::string::npos || colon == 0 || colon + 1 == given.size()) return {given, {}};
  const std::string songs = given.substr(colon + 1);
  if (songs.find_first_not_of("0123456789,-") != std::string::npos) return {given, {}};
  // Text made only of allowed characters can still be refused by SongSelection; its error is
  // replaced by one that quotes the whole argument.
  try {
    return {given.substr(0, colon), SongSelection({songs})};
  } catch (const UsageError&) {
    throw UsageError(given + ": songs are whole numbers from 1, as 3, 1-3 or 1-3,7");
  }
}

// Copies one input's songs in the order asked for or, when none are asked for, in the order of the
// index. RunJoin calls it before the output is opened, so a failure here leaves the target
// untouched.
std::vector<SongCopy> CopiesOf(const JoinPart& part, const RenderInput& input) {
  CollectionPlayState state;
  std::vector<IndexedSong> indexed;
  try {
    indexed = LoadCollectionAsJukebox(state, input.collection);
  } catch (const RunTimeError& error) {
    throw CommandFailure(ErrorLine(error));
  }
  std::vector<std::int32_t> numbers = part.songs;
  if (numbers.empty()) {
    for (const IndexedSong& song : indexed) numbers.push_back(song.number);
  }
  std::vector<SongCopy> copies;
  for (const std::int32_t song : numbers) {
    const bool present =
        std::any_of(indexed.begin(), indexed.end(), [&](const IndexedSong& s) { return s.number == song; });
    // A number that is not in the index ends the whole join instead of being skipped.
    if (!present) {
      throw CommandFailure(input.shownAs + ": there is no song " + std::to_string(song) + " (" +
                           Counted(static_cast<long long>(indexed.size()), "song", "songs") + ")");
    }
    SongCopy copy = CopySong(state, song);
    // Replaces whatever title CopySong left, because the choice depends on madeOfWorld, which
    // CopySong is not given.
    copy.title = CopyTitle(state.library, song, input.madeOfWorld);
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace

// Gathers all copies in memory, in argument order, and opens the output only once their count is
// accepted. Nothing removes duplicates: a file given twice has its songs joined twice.
int RunJoin(const JoinArgs& args, std::ostream& out, std::ostream& /*err*/) {
  std::vector<SongCopy> songs;
  for (const std::string& given : args.songs) {
    const JoinPart part = PartOf(given);
    const std::vector<RenderInput> inputs = GatherRenderInputs({part.file}, false);
    // Song numbers make sense within one collection only. Without numbers an argument may stand
    // for several worlds, and all their songs are taken.
    if (!part.songs.empty() && inputs.size() > 1) {
      throw UsageError(given + ": " + part.file + " holds " + std::to_string(inputs.size()) +
                       " worlds; name one through the archive (" + inputs[0].shownAs + ":1)");
    }
    for (const RenderInput& input : inputs) {
      // This check is not told about args.force, so forcing does not let the output replace a
      // collection file that is also an input.
      if (input.collection.isFile()) RefuseOwnInput(input.collection.name(), args.output);
      for (SongCopy& copy : CopiesOf(part, input)) {
        if (args.verbosity.verbose) {
          // Printed before the move below, which takes the title out of copy. The number runs on
          // across inputs: after two songs from the first file, the next one is song 3.
          out << "song " << songs.size() + 1 << ": " << VisibleText(cp437ToUtf8(copy.title)) << " (from "
              << VisibleText(input.shownAs) << ")\n";
        }
        songs.push_back(std::move(copy));
      }
    }
  }
  // An empty collection, or one past what the players can hold, would be
  // written as success and lose songs unseen.
  if (songs.empty()) throw CommandFailure("the files given hold no songs: nothing to join, nothing written");
  // A count equal to tun::kMaxSongs still passes.
  if (songs.size() > static_cast<std::size_t>(tun::kMaxSongs)) {
    throw CommandFailure(Counted(static_cast<long long>(songs.size()), "song", "songs") +
                         " to join, but a collection holds at most " + std::to_string(tun::kMaxSongs) +
                         " (the players play numbers 1 to " + std::to_string(tun::kMaxSongs) + "): nothing written");
  }
  // Without a title the output's name lends one: "out/best.tun" gives "best".
  const std::string title = args.title.empty() ? std::filesystem::path(args.output).stem().string() : args.title;
  const auto [dateText, timeText] = LocalDateAndTime();
  OutputFile file(args.output, args.force);
  file.write(CollectionOfCopies(title, songs, dateText, timeText));
  // Until this call the content sits in a temporary file, so a failure while building or writing
  // it leaves an existing target as it was.
  file.commit();
  if (!args.verbosity.quiet) {
    out << "Wrote " << VisibleText(args.output) << ": "
        << Counted(static_cast<long long>(songs.size()), "song", "songs") << "\n";
  }
  return 0;
}

}  // namespace melotar
