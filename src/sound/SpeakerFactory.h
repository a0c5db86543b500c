#pragma once
// Chooses the speaker from MELOTAR_AUDIO: unset, "" or "auto" tries the
// audio device and falls back to the silent clock; "none" is the silent
// clock; "wav:PATH" plays in real time and writes what sounds to PATH (a new
// file or an earlier recording; never any other file).
// Any other value is refused, before a program shows anything.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sound/Speaker.h"

namespace melotar {

struct AudioSetting {
  enum class Kind { Auto, None, Wav };
  Kind kind = Kind::Auto;
  std::string wavPath;
  bool operator==(const AudioSetting&) const = default;
};

// A value of MELOTAR_AUDIO that names no speaker; what() is one line.
class AudioSettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `value` is the variable's text, nullptr when unset. Throws AudioSettingError.
AudioSetting parseAudioSetting(const char* value);

// The variable that sets the level: 0 to 100 percent of the normal loudness.
inline constexpr const char* kVolumeVariable = "MELOTAR_VOLUME";

// `value` is MELOTAR_VOLUME's text, nullptr when unset: a whole number from 0
// to 100; unset or "" is 100. Throws AudioSettingError for anything else.
int parseVolumeSetting(const char* value);

struct SpeakerChoice {
  std::unique_ptr<Speaker> speaker;
  // Set when "auto" found no device and the silent clock stands in.
  std::string fallbackNotice;
  // The level MELOTAR_VOLUME set, already applied as the speaker's gain.
  int volumePercent = 100;
  // What to tell the user once the program has ended: the fallback, then
  // whatever the speaker has to say (a recording cut short).
  std::vector<std::string> closingNotices() const;
  // What the players show on their screens while the sound cannot be heard:
  // no device could be opened, or the one opened was lost; empty while all
  // is well. Safe from any thread.
  std::string soundTrouble() const;
};

// Throws RunTimeError 75 when a WAV file cannot be created, AudioSettingError
// for a name a recording may not be written to (see WavFileSpeaker).
SpeakerChoice makeSpeaker(const AudioSetting& setting);

// Reads MELOTAR_AUDIO and MELOTAR_VOLUME. Throws AudioSettingError for a value
// of either that it does not know, before any file is made, and as above.
SpeakerChoice makeSpeakerFromEnvironment();

}  // namespace melotar
