/*
 * Carries out the two commands that turn music into sound: rendering the songs of collections, and
 * playing or rendering one music line. RunRender fills a RenderRequest, checks the output name and
 * sound settings, gathers the inputs, and then either hands over to RunSplitRender or renders a
 * single collection with RenderSongs. RunLine plays on a speaker when no output is named;
 * otherwise it passes the same CheckSoundOptions before calling RenderLine. Bad usage leaves as
 * UsageError, and a failed collection render as CommandFailure.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "common/Cp437.h"
#include "common/HelpLayout.h"
#include "common/RunTimeError.h"
#include "common/VisibleText.h"
#include "melotar/CliCommands.h"
#include "melotar/CollectionInfo.h"
#include "melotar/ErrorText.h"
#include "melotar/InputFile.h"
#include "melotar/ProgressBar.h"
#include "melotar/RenderInputs.h"
#include "melotar/SongPlayback.h"
#include "melotar/render/Render.h"
#include "melotar/render/SongTags.h"
#include "melotar/render/SplitNames.h"
#include "music/Drums.h"
#include "music/SongLibrary.h"
#include "music/SongNavigation.h"
#include "platform/StreamTarget.h"
#include "sound/QueuedToneOutput.h"
#include "sound/SpeakerFactory.h"

namespace melotar {
namespace {

// A device plays the blocks it was handed after the tick has stopped.
constexpr std::chrono::milliseconds kDeviceDrain{100};

// The summary goes to stderr when stdout carries the sound.
std::ostream& SummaryStream(const std::string& output, std::ostream& out, std::ostream& err) {
  return NamesStandardOutput(output) ? err : out;
}

// A --split name must say where each song goes, and each song has one file.
void CheckSplitRequest(const std::string& output, std::vector<std::int32_t> songs) {
  // Tested before the pattern, so that standard output gets a message of its own.
  if (output == "-") throw UsageError("--split writes files: -o needs a name with {n} or {title}");
  if (!NamesEverySong(output)) throw UsageError(output + ": --split needs {n} or {title} in the output name");
  // Sorting brings equal numbers together for adjacent_find: 7, 3, 7 becomes 3, 7, 7 and song 7 is
  // reported. The list is a copy, so the caller's order stays as it was given; an empty list
  // passes.
  std::sort(songs.begin(), songs.end());
  const auto twice = std::adjacent_find(songs.begin(), songs.end());
  if (twice != songs.end())
    throw UsageError("-s: song " + std::to_string(*twice) + " is asked for twice (--split writes a file per song)");
}

// The first two inputs, for a message about several.
std::string FirstInputs(const std::vector<RenderInput>& inputs) {
  // Both elements are read unchecked, so a caller must hold at least two inputs. Inputs a, b and c
  // give "a, b, ...".
  std::string shown = VisibleText(inputs[0].shownAs) + ", " + VisibleText(inputs[1].shownAs);
  return inputs.size() > 2 ? shown + ", ..." : shown;
}

// A collection of more songs than jukebox holds renders songs 1 to 500 by
// its rules, as it plays it; when every song is asked for, say so, as info
// does, rather than drop the rest unseen (-s names songs itself, and
// notedesk's rules find songs past 500). A file that cannot be read is left
// to the render, which reports it.
void WarnOfSongsPastTheTables(const RenderRequest& request, const std::vector<RenderInput>& inputs, std::ostream& err) {
  if (!request.songs.empty() || request.translator == Translator::Notedesk) return;
  for (const RenderInput& input : inputs) {
    if (input.madeOfWorld) continue;
    // Made anew for each input, so one collection's songs are not counted with the next one's.
    CollectionPlayState state;
    try {
      LoadCollectionAsJukebox(state, input.collection);
    } catch (const std::exception&) {
      continue;
    }
    const std::int64_t held = state.library.CountSongsHeld();
    // A collection of exactly kMaxSongs is rendered whole and gets no warning; one song more does.
    if (held <= SongLibrary::kMaxSongs) continue;
    err << "melotar: warning: " << VisibleText(input.shownAs) << " holds " << held << " songs; only songs 1 to "
        << SongLibrary::kMaxSongs << " are rendered, as jukebox plays only those\n";
  }
}

}  // namespace

// The rate and volume come separately because the request already has defaults in their place;
// only the optionals tell whether the user gave the option.
void CheckSoundOptions(const RenderRequest& request, std::optional<int> rate, std::optional<int> volume) {
  OutputType type{};
  try {
    type = OutputTypeFor(request.output, request.type);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  const std::optional<EncodedFormat> format = EncodedFormatOf(type);
  if (type == OutputType::Midi && (rate || volume || request.quality)) {
    // Names one option even when several were given, in this order: with --volume and --quality it
    // is --volume.
    const std::string option = rate ? "--rate" : volume ? "--volume" : "--quality";
    throw UsageError(option + " is for sound files (a MIDI file holds notes, not samples)");
  }
  // A type without an encoded format is refused here too. substr(1) drops the dot of the extension
  // for the message.
  if (request.quality && !(format && HasQuality(*format))) {
    throw UsageError("--quality is for ogg, opus and mp3 (" + ExtensionOf(type).substr(1) +
                     " has no encoding quality)");
  }
  if (format) {
    // Checks the rate in effect, so the default rate is tested against the format as well.
    if (const std::optional<std::string> why = UnsupportedRate(*format, request.sampleRate))
      throw UsageError("--rate " + std::to_string(request.sampleRate) + ": " + *why);
  }
}

int RunRender(const RenderArgs& args, std::ostream& out, std::ostream& err) {
  RenderRequest request;
  request.songs = args.songs;
  request.translator = args.choice.resolve();
  request.output = args.output;
  request.type = args.type;
  request.sampleRate = args.sampleRate.value_or(kDefaultSampleRate);
  request.quality = args.quality;
  request.threads = args.jobs;
  request.force = args.force;
  request.volumePercent = args.volumePercent.value_or(100);
  // A bad name or setting is refused before any work.
  if (args.split) CheckSplitRequest(args.output, args.songs);
  CheckSoundOptions(request, args.sampleRate, args.volumePercent);

  // This can read whole archives and build collections from worlds, which is why the checks above
  // come first.
  const std::vector<RenderInput> inputs = GatherRenderInputs(args.files, args.recursive);
  // Applies with and without --split, since a song number means something only within one
  // collection.
  if (!args.songs.empty() && inputs.size() > 1) {
    throw UsageError("-s picks songs of one collection, and " + std::to_string(inputs.size()) + " were given (" +
                     FirstInputs(inputs) + ")");
  }
  if (args.split) {
    if (!args.verbosity.quiet) WarnOfSongsPastTheTables(request, inputs, err);
    return RunSplitRender(args, request, inputs, out, err);
  }
  if (inputs.size() > 1) {
    throw UsageError(std::to_string(inputs.size()) + " collections were given (" + FirstInputs(inputs) +
                     "): render them with --split, one file per song, such as -o 'DIR/{album}/{n} {title}.ogg'");
  }
  if (!args.verbosity.quiet) WarnOfSongsPastTheTables(request, inputs, err);
  // Each given name adds at least one input or throws, so front() is valid as long as args.files
  // is not empty.
  const RenderInput& input = inputs.front();
  request.collection = input.collection;
  std::unique_ptr<ProgressBar> bar;
  RenderReport report;
  try {
    report = RenderSongs(request, [&](std::int64_t done, std::int64_t total) {
      if (args.verbosity.quiet) return;
      // The bar is made at the first report, because the total is not known earlier. With no
      // report, or when quiet, it stays null.
      if (!bar) bar = std::make_unique<ProgressBar>(err, StderrIsTerminal(), "render", total);
      bar->update(done);
    });
  } catch (const std::exception&) {
    // CaughtFailureLine is given no exception, so it has to be called inside the handler, while
    // the failure is still the current one.
    throw CommandFailure(CaughtFailureLine());
  }
  if (bar) bar->finish();
  if (args.verbosity.quiet) return 0;
  std::ostream& summary = SummaryStream(args.output, out, err);
  if (args.verbosity.verbose) {
    for (const std::int32_t song : report.songs) summary << "song " << song << "\n";
  }
  summary << "Wrote " << (args.output == "-" ? "standard output" : VisibleText(args.output)) << ": "
          << SongCount(report.songs.size()) << FormatPlayingTime(report.seconds) << " of sound ("
          << TranslatorName(request.translator) << ")\n";
  return 0;
}

namespace {

void PlayLineThrough(Speaker& speaker, std::string_view musicLine, Translator translator) {
  QueuedToneOutput tone(speaker);
  // Only the Jukebox case uses this state and its drum table; the other two play from the line
  // alone.
  TranslatorState state;
  LoadDrumTable(state.drumTable);
  switch (translator) {
    case Translator::Jukebox: PlayLineAsJukebox(state, tone, musicLine); break;
    case Translator::Notedesk: PlayLineAsNotedesk(tone, musicLine); break;
    case Translator::Zzt: PlayLineAsZzt(tone, musicLine); break;
  }
  // A silent tick after the line starts only when everything before it has
  // sounded to its end.
  tone.playMusic("mb");
  tone.playTone(0, 1.0f);
  // Each wait lasts at most a second and is repeated until it succeeds, so a long line is not cut
  // short. The queue has to empty first; only then does waiting for idle cover the last notes.
  while (!tone.waitForNoPendingNotes(std::chrono::seconds(1))) {
  }
  while (!tone.waitUntilIdle(std::chrono::seconds(1))) {
  }
  // What the device holds still has to reach the loudspeaker.
  std::this_thread::sleep_for(kDeviceDrain);
}

void PlayLineOnSpeaker(std::string_view musicLine, Translator translator, std::ostream& err) {
  SpeakerChoice choice = makeSpeakerFromEnvironment();
  // Flushed so that the notice is seen before the line plays, not after it.
  if (!choice.fallbackNotice.empty()) err << "melotar: " << VisibleText(choice.fallbackNotice) << "\n" << std::flush;
  PlayLineThrough(*choice.speaker, musicLine, translator);
  // Asked once PlayLineThrough has returned, when its tone output is already destroyed and
  // playback is over.
  const std::string notice = choice.speaker->closingNotice();
  if (!notice.empty()) err << "melotar: " << VisibleText(notice) << "\n";
}

}  // namespace

int RunLine(const LineArgs& args, std::ostream& out, std::ostream& err) {
  // Converted once, before the branch, so playing and rendering work from the same bytes.
  const std::string musicLine = utf8ToCp437(args.musicLine);
  const Translator translator = args.choice.resolve();
  if (args.output.empty()) {
    PlayLineOnSpeaker(musicLine, translator, err);
    return 0;
  }
  RenderRequest request;
  request.translator = translator;
  request.output = args.output;
  request.type = args.type;
  request.sampleRate = args.sampleRate.value_or(kDefaultSampleRate);
  request.quality = args.quality;
  request.force = args.force;
  // The option wins over the environment variable. RunRender does not consult the variable and
  // falls back to 100.
  request.volumePercent = args.volumePercent ? *args.volumePercent : parseVolumeSetting(std::getenv(kVolumeVariable));
  // Passes the option, not the volume settled above: a volume from the environment does not make a
  // MIDI output fail as --volume would.
  CheckSoundOptions(request, args.sampleRate, args.volumePercent);
  const RenderReport report = RenderLine(musicLine, request);
  if (args.verbosity.quiet) return 0;
  SummaryStream(args.output, out, err) << "Wrote "
                                       << (args.output == "-" ? "standard output" : VisibleText(args.output)) << ": "
                                       << FormatPlayingTime(report.seconds) << " of sound ("
                                       << TranslatorName(translator) << ")\n";
  return 0;
}

}  // namespace melotar
