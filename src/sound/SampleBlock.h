#pragma once
// Fills a block of samples for a speaker with a tick gate: ticks fall on the
// samples the TickClock picks, each sample sounds the gate's frequency.
// Shared by the audio device callback and the WAV writer.
#include <cstdint>
#include <span>

#include "sound/SquareWaveSynth.h"
#include "sound/TickGate.h"

namespace melotar {

class SampleBlockRenderer {
 public:
  SampleBlockRenderer(TickClock& clock, SquareWaveSynth& synth, TickGate& gate, TickListener& listener)
      : clock_(clock), synth_(synth), gate_(gate), listener_(listener) {}

  // `gain` is the speaker's level for the whole block.
  void render(std::span<std::int16_t> out, float gain) {
    synth_.setGain(gain);
    for (std::int16_t& sample : out) {
      bool running = gate_.running();
      // A tick started from stopped comes on the next sample.
      if (running && !wasRunning_) clock_.restart();
      wasRunning_ = running;
      if (clock_.advanceSample() && running) wasRunning_ = gate_.tick(listener_).keepTicking;
      sample = toPcm16(synth_.next(gate_.frequencyHz()));
    }
  }

 private:
  TickClock& clock_;
  SquareWaveSynth& synth_;
  TickGate& gate_;
  TickListener& listener_;
  bool wasRunning_ = false;
};

}  // namespace melotar
