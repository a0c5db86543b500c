/*
 * Turns the MELOTAR_AUDIO text into a setting and the setting into a speaker.
 */
#include "platform/SpeakerFactory.h"

#include <cstdlib>

#include "platform/SdlAudioSpeaker.h"
#include "platform/SilentClockSpeaker.h"
#include "platform/WavFileSpeaker.h"

namespace melotar {

AudioSetting parseAudioSetting(const char* value) {
  // Tested first because a string_view must not be built from a null pointer.
  if (!value) return {};
  std::string_view text(value);
  if (text == "none") return {AudioSetting::Kind::None, {}};
  constexpr std::string_view kWavPrefix = "wav:";
  // A bare "wav:" names no file and falls through to Auto, while "wav:a.wav" gives the path
  // "a.wav".
  if (text.starts_with(kWavPrefix) && text.size() > kWavPrefix.size())
    return {AudioSetting::Kind::Wav, std::string(text.substr(kWavPrefix.size()))};
  return {};
}

std::unique_ptr<Speaker> makeSpeaker(const AudioSetting& setting) {
  switch (setting.kind) {
    case AudioSetting::Kind::None: return std::make_unique<SilentClockSpeaker>();
    case AudioSetting::Kind::Wav: return std::make_unique<WavFileSpeaker>(setting.wavPath);
    case AudioSetting::Kind::Auto: break;
  }
  // Reached only for Auto: a null device selects the silent clock instead of raising an error.
  if (auto device = SdlAudioSpeaker::tryOpenDevice()) return device;
  return std::make_unique<SilentClockSpeaker>();
}

std::unique_ptr<Speaker> makeSpeakerFromEnvironment() {
  return makeSpeaker(parseAudioSetting(std::getenv("MELOTAR_AUDIO")));
}

}  // namespace melotar
