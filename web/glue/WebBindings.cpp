// The page's entry points into the engines: a collection opened from bytes,
// its songs described, a song's samples a block at a time, and WAV files.
// An engine's exception reaches the page as a JavaScript Error with the
// engine's message.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "WebCollection.h"
#include "WebSongStream.h"
#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "world/WorldFileNames.h"
#include "world/WorldMusic.h"

namespace melotar::web {
namespace {

using emscripten::val;

[[noreturn]] void ThrowToPage(const std::string& message) { val::global("Error").new_(message).throw_(); }

// The call's result; an engine's exception becomes the page's Error, with
// the engine's message (which names the collection as the file opened).
template <class Call>
auto Guarded(Call call) {
  try {
    return call();
  } catch (const RunTimeError& error) {
    ThrowToPage(melotar::ErrorLine(error));
  } catch (const std::exception& error) {
    ThrowToPage(error.what());
  }
}

std::vector<std::int32_t> SongNumbers(const val& numbers) { return emscripten::vecFromJSArray<std::int32_t>(numbers); }

std::string Describe(const WebCollection& collection, const std::string& translator) {
  return Guarded([&] { return collection.describeJson(translator); });
}

val SongsFor(const WebCollection& collection, const std::string& translator) {
  return Guarded([&] {
    val numbers = val::array();
    for (const std::int32_t song : collection.songsFor(translator)) numbers.call<void>("push", song);
    return numbers;
  });
}

// A WAV file's bytes, copied out of the module's memory.
val WavBytes(const WebCollection& collection, const val& songs, const std::string& translator, int sampleRate,
             int volumePercent) {
  return Guarded([&] {
    const std::string wav = collection.renderWav(SongNumbers(songs), translator, sampleRate, volumePercent);
    val bytes = val::global("Uint8Array").new_(wav.size());
    bytes.call<void>("set",
                     val(emscripten::typed_memory_view(wav.size(), reinterpret_cast<const std::uint8_t*>(wav.data()))));
    return bytes;
  });
}

WebSongStream* StartStream(const WebCollection& collection, std::int32_t song, const std::string& translator,
                           int sampleRate, int volumePercent) {
  return Guarded([&] { return new WebSongStream(collection.source(), song, translator, sampleRate, volumePercent); });
}

// A view of the stream's samples in the module's memory, valid until the next call.
val NextSamples(WebSongStream& stream, int count) {
  return Guarded([&] {
    const std::vector<float>& samples = stream.next(count);
    return val(emscripten::typed_memory_view(samples.size(), samples.data()));
  });
}

std::string LineMarks(const WebSongStream& stream) {
  return Guarded([&] { return stream.lineMarksJson(); });
}

// The reader's message for a world too large to read, before its bytes are
// read; "" for a file of another kind or a world within the limit.
std::string TooLargeMessage(const std::string& name, double sizeBytes) {
  if (!world::IsWorldFileName(name) || sizeBytes <= static_cast<double>(world::kMaxWorldBytes)) return {};
  return name + ": " + world::WorldTooLarge().what();
}

bool IsWorldName(const std::string& name) { return world::IsWorldFileName(name); }
bool IsArchiveName(const std::string& name) { return world::IsArchiveFileName(name); }

}  // namespace

EMSCRIPTEN_BINDINGS(melotar_web) {
  emscripten::class_<WebCollection>("Collection")
      .constructor<>()
      .function("openFile", &WebCollection::openFile)
      .function("addArchiveWorld", &WebCollection::addArchiveWorld)
      .function("finishArchive", &WebCollection::finishArchive)
      .function("describeJson", &Describe)
      .function("songsFor", &SongsFor)
      .function("wav", &WavBytes);
  emscripten::class_<WebSongStream>("SongStream")
      .constructor(&StartStream, emscripten::allow_raw_pointers())
      .function("next", &NextSamples)
      .function("ended", &WebSongStream::ended)
      .function("totalSamples", &WebSongStream::totalSamples)
      .function("lineMarksJson", &LineMarks);
  emscripten::function("tooLargeMessage", &TooLargeMessage);
  emscripten::function("isWorldName", &IsWorldName);
  emscripten::function("isArchiveName", &IsArchiveName);
}

}  // namespace melotar::web
