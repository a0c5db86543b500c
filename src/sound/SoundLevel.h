#pragma once
// The level the user sets in the players with + and -: 0 to 100 percent of
// the normal loudness in steps of 10, handed on to a speaker as its gain.
// Without a speaker (tests that record strings) it only counts.
#include <algorithm>

#include "sound/Speaker.h"

namespace melotar {

class SoundLevel {
 public:
  static constexpr int kFullPercent = 100;
  static constexpr int kStepPercent = 10;

  SoundLevel() = default;
  SoundLevel(Speaker* speaker, int percent) : speaker_(speaker), percent_(std::clamp(percent, 0, kFullPercent)) {
    apply();
  }

  int percent() const { return percent_; }
  // One step louder or softer; false, and nothing changes, at either end. A
  // level set between two steps (MELOTAR_VOLUME=45) moves to the next step.
  bool raise() { return moveTo(percent_ / kStepPercent * kStepPercent + kStepPercent); }
  bool lower() { return moveTo((percent_ + kStepPercent - 1) / kStepPercent * kStepPercent - kStepPercent); }

 private:
  bool moveTo(int percent) {
    percent = std::clamp(percent, 0, kFullPercent);
    if (percent == percent_) return false;
    percent_ = percent;
    apply();
    return true;
  }
  void apply() {
    if (speaker_ != nullptr) speaker_->setGain(static_cast<float>(percent_) / kFullPercent);
  }

  Speaker* speaker_ = nullptr;
  int percent_ = kFullPercent;
};

}  // namespace melotar
