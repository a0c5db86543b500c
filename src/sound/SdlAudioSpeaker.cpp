/*
 * Opens an audio device through SDL and fills its blocks from SDL's callback. tryOpenDevice() sets
 * up a speaker whose device stays paused until open() gives it a renderer bound to a listener;
 * start() and stop() then only switch the gate that decides whether ticks run. The callback uses
 * the renderer too, so it is replaced only under the device lock. The callback also notes the
 * first sign that the device is gone, in two atomics that the notices read.
 */
#include "sound/SdlAudioSpeaker.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace melotar {

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void ignoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

// Sends stderr to /dev/null while audio back ends load, since some of them
// print there directly; restores it on leaving.
class QuietStderr {
 public:
  // If dup fails, saved_ is -1 and stderr stays as it was, since it could not be restored.
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

bool isRealDriver(const char* name) {
  if (!name) return false;
  std::string_view driver(name);
  // These make no sound; SDL picks them only when asked, but never accept them.
  return driver != "dummy" && driver != "disk";
}

}  // namespace

std::unique_ptr<SdlAudioSpeaker> SdlAudioSpeaker::tryOpenDevice() {
  // Both handlers hold for the whole process and stay set after the return, unlike the stderr
  // redirection.
  snd_lib_error_set_handler(ignoreAlsaMessage);
  SDL_LogSetOutputFunction(ignoreSdlLog, nullptr);
  // Otherwise SDL takes over SIGINT and SIGTERM from the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (!isRealDriver(SDL_GetCurrentAudioDriver())) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Built before the device opens, because the callback needs the object's address as userdata;
  // the real id and rate follow once they are known.
  std::unique_ptr<SdlAudioSpeaker> speaker(new SdlAudioSpeaker(0, kWantedSampleRate));
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudioSpeaker::callback;
  wanted.userdata = speaker.get();
  SDL_AudioSpec obtained{};
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused, so no callback runs while these are set. The clock and the synth
  // must both use the granted rate: at 44100 Hz instead of 48000, ticks counted for the wanted
  // rate would come about 9% too far apart.
  speaker->deviceId_ = id;
  speaker->sampleRate_ = obtained.freq;
  if (obtained.samples > 0) speaker->blockFrames_ = obtained.samples;
  speaker->tickClock_ = TickClock(obtained.freq);
  speaker->synth_ = SquareWaveSynth(obtained.freq);
  return speaker;
}

SdlAudioSpeaker::SdlAudioSpeaker(unsigned deviceId, int sampleRate)
    : deviceId_(deviceId), sampleRate_(sampleRate), tickClock_(sampleRate), synth_(sampleRate) {}

SdlAudioSpeaker::~SdlAudioSpeaker() {
  close();
  if (deviceId_ != 0) SDL_CloseAudioDevice(deviceId_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSpeaker::open(TickListener& listener) {
  close();
  SDL_LockAudioDevice(deviceId_);
  renderer_ = std::make_unique<SampleBlockRenderer>(tickClock_, synth_, gate_, listener);
  SDL_UnlockAudioDevice(deviceId_);
  SDL_PauseAudioDevice(deviceId_, 0);
}

// The caller must not hold a mutex that the listener's tick takes: the device lock waits for a
// callback in flight, which would wait for that mutex.
void SdlAudioSpeaker::close() {
  gate_.stop();
  if (deviceId_ == 0) return;
  SDL_PauseAudioDevice(deviceId_, 1);
  // Holding the device lock means no callback is running.
  SDL_LockAudioDevice(deviceId_);
  renderer_.reset();
  SDL_UnlockAudioDevice(deviceId_);
}

void SdlAudioSpeaker::start() { gate_.start(); }

void SdlAudioSpeaker::stop() { gate_.stop(); }

void SdlAudioSpeaker::callback(void* self, unsigned char* stream, int bytes) {
  static_cast<SdlAudioSpeaker*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                            bytes / static_cast<int>(sizeof(std::int16_t)));
}

std::string SdlAudioSpeaker::closingNotice() const {
  const std::int64_t lostAt = lostAtSeconds_.load();
  if (lostAt == 0) return {};
  const std::time_t when = static_cast<std::time_t>(lostAt);
  std::tm local{};
  localtime_r(&when, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  const std::int64_t after = lostAfterSeconds_.load();
  char into[32];
  // 125 seconds give 2:05; the minutes are not split into hours, so 3725 seconds give 62:05.
  std::snprintf(into, sizeof into, "%lld:%02lld", static_cast<long long>(after / 60),
                static_cast<long long>(after % 60));
  return std::string("the sound device was lost at ") + clock + " (" + into +
         " after start); from then on it played without sound";
}

std::string SdlAudioSpeaker::soundTrouble() const {
  return lostAtSeconds_.load() == 0 ? std::string() : std::string(kSoundDeviceLost);
}

void SdlAudioSpeaker::noteIfLost() {
  if (lostAtSeconds_.load(std::memory_order_relaxed) != 0) return;
  if (SDL_GetAudioDeviceStatus(deviceId_) != SDL_AUDIO_STOPPED) return;
  const auto after = std::chrono::steady_clock::now() - openedAt_;
  // Stored before lostAtSeconds_, so a reader that finds that one nonzero also gets the matching
  // length.
  lostAfterSeconds_.store(std::chrono::duration_cast<std::chrono::seconds>(after).count());
  lostAtSeconds_.store(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void SdlAudioSpeaker::fill(std::int16_t* samples, int frames) {
  // A device that went away is still called at its pace, into a buffer no
  // one hears: the tick goes on, and the loss is noted for the end.
  noteIfLost();
  if (!renderer_) {
    std::memset(samples, 0, static_cast<std::size_t>(frames) * sizeof(std::int16_t));
    return;
  }
  // The gain is read once per block, so a change of level is heard from the next block on.
  renderer_->render(std::span<std::int16_t>(samples, static_cast<std::size_t>(frames)), gain());
}

}  // namespace melotar
