/*
 * Turns the texts of two environment variables into a ready speaker. Both are parsed before any
 * device or file is touched; then the speaker is built, with a silent clock standing in when the
 * automatic choice finds no device. Unusable settings end in AudioSettingError, which shows the
 * refused text with control bytes masked. The SpeakerChoice carries any fallback notice along, and
 * its two reporting methods put that ahead of what the speaker itself says.
 */
#include "sound/SpeakerFactory.h"

#include <algorithm>
#include <cstdlib>

#include "common/AsciiText.h"
#include "common/RunTimeError.h"
#include "platform/WholeFile.h"
#include "sound/SdlAudioSpeaker.h"
#include "sound/SilentClockSpeaker.h"
#include "sound/WavFileSpeaker.h"

namespace melotar {

namespace {
constexpr std::string_view kWavPrefix = "wav:";

// The value as it may be printed: control bytes show as "?".
std::string printable(std::string_view text) { return ReplaceAsciiControls(text, '?'); }

// makeRecording turns a missing folder, a read-only target and Exists into error 75 before asking
// here, so the default wording is not used for those.
std::string_view ReasonFor(TargetProblem problem) {
  switch (problem) {
    case TargetProblem::NotReplaceable:
      return "an existing file that is no WAV file is never replaced (name a new file or an earlier recording)";
    case TargetProblem::Directory: return "is a directory";
    case TargetProblem::ForeignLink: return "is another user's symbolic link, never followed";
    default: return "is not a regular file";
  }
}

// The recording's name is refused in words before any screen, like any other
// value that cannot be used; a file that cannot be made is error 75.
std::unique_ptr<Speaker> makeRecording(const std::string& path) {
  try {
    return std::make_unique<WavFileSpeaker>(path);
  } catch (const TargetRefused& refused) {
    switch (refused.problem()) {
      case TargetProblem::MissingFolder:
      case TargetProblem::ReadOnly:
      case TargetProblem::Exists: throw RunTimeError(err::kPathFileAccessError, path);
      default:
        throw AudioSettingError("MELOTAR_AUDIO: wav:" + printable(path) + ": " +
                                std::string(ReasonFor(refused.problem())));
    }
  } catch (const RunTimeError&) {
    // Whatever code the constructor failed with, the caller sees 75 and the path. What the handler
    // above throws does not pass through here, since a handler does not catch its sibling's
    // exceptions.
    throw RunTimeError(err::kPathFileAccessError, path);
  }
}
}  // namespace

AudioSetting parseAudioSetting(const char* value) {
  if (!value) return {};
  std::string_view text(value);
  if (text.empty() || text == "auto") return {};
  if (text == "none") return {AudioSetting::Kind::None, {}};
  // Needs at least one character after the prefix; a bare "wav:" falls through to the next check,
  // which names what is missing.
  if (text.starts_with(kWavPrefix) && text.size() > kWavPrefix.size())
    return {AudioSetting::Kind::Wav, std::string(text.substr(kWavPrefix.size()))};
  if (text == kWavPrefix) throw AudioSettingError("MELOTAR_AUDIO: wav: needs a file name, as in wav:out.wav");
  throw AudioSettingError("MELOTAR_AUDIO: unknown value \"" + printable(text) + "\" (use auto, none or wav:PATH)");
}

int parseVolumeSetting(const char* value) {
  constexpr int kFullPercent = 100;
  if (value == nullptr || *value == '\0') return kFullPercent;
  const std::string_view text(value);
  int percent = 0;
  // At most three characters keep the number at 999 or below, so it cannot overflow however long
  // the text is. Signs, spaces and "0100" are refused, while "007" passes as 7.
  const bool digitsOnly =
      text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digitsOnly) {
    for (const char c : text) percent = percent * 10 + (c - '0');
  }
  if (!digitsOnly || percent > kFullPercent) {
    throw AudioSettingError(std::string(kVolumeVariable) + ": \"" + printable(text) +
                            "\" is no level (use a whole number from 0 to 100)");
  }
  return percent;
}

std::vector<std::string> SpeakerChoice::closingNotices() const {
  std::vector<std::string> notices;
  if (!fallbackNotice.empty()) notices.push_back(fallbackNotice);
  if (speaker) {
    std::string notice = speaker->closingNotice();
    if (!notice.empty()) notices.push_back(std::move(notice));
  }
  return notices;
}

std::string SpeakerChoice::soundTrouble() const {
  if (!fallbackNotice.empty()) return std::string(kNoSoundDevice);
  return speaker ? speaker->soundTrouble() : std::string();
}

SpeakerChoice makeSpeaker(const AudioSetting& setting) {
  switch (setting.kind) {
    case AudioSetting::Kind::None: return {std::make_unique<SilentClockSpeaker>(), {}};
    case AudioSetting::Kind::Wav: return {makeRecording(setting.wavPath), {}};
    case AudioSetting::Kind::Auto: break;
  }
  if (auto device = SdlAudioSpeaker::tryOpenDevice()) return {std::move(device), {}};
  return {std::make_unique<SilentClockSpeaker>(), "no sound device could be opened, so sound is off"};
}

SpeakerChoice makeSpeakerFromEnvironment() {
  const AudioSetting setting = parseAudioSetting(std::getenv("MELOTAR_AUDIO"));
  // Parsed before makeSpeaker runs, so a bad level throws while no recording has been created yet.
  const int volumePercent = parseVolumeSetting(std::getenv(kVolumeVariable));
  SpeakerChoice choice = makeSpeaker(setting);
  choice.volumePercent = volumePercent;
  // makeSpeaker returns a speaker or throws, so the pointer is set here. A level of 45 becomes a
  // gain of 0.45.
  choice.speaker->setGain(static_cast<float>(volumePercent) / 100.0f);
  return choice;
}

}  // namespace melotar
