#pragma once
// Chooses the speaker from MELOTAR_AUDIO: unset, "" or "auto" tries the
// audio device and falls back to the silent clock; "none" is the silent
// clock; "wav:PATH" plays in real time and writes what sounds to PATH.
// Anything else counts as "auto".
#include <memory>
#include <string>
#include <string_view>

#include "common/Speaker.h"

namespace melotar {

struct AudioSetting {
  enum class Kind { Auto, None, Wav };
  Kind kind = Kind::Auto;
  std::string wavPath;
  bool operator==(const AudioSetting&) const = default;
};

// `value` is the variable's text, nullptr when unset.
AudioSetting parseAudioSetting(const char* value);

// Throws RunTimeError 75 when a WAV file cannot be created.
std::unique_ptr<Speaker> makeSpeaker(const AudioSetting& setting);

std::unique_ptr<Speaker> makeSpeakerFromEnvironment();

}  // namespace melotar
