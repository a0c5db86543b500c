#include "studio/LinePlayer.h"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "common/AsciiText.h"
#include "common/DrumSounds.h"
#include "common/ToneOutput.h"

namespace melotar::studio {
namespace {

using LengthChange = std::pair<std::string_view, std::string_view>;

// Length symbols and the length numbers they set (tuned for tempo 120).
constexpr std::array<LengthChange, 7> kLengthSymbols{
    {{"y", "64"}, {"t", "39"}, {"s", "21"}, {"i", "11"}, {"q", "5"}, {"h", "3"}, {"w", "1"}}};

// A dot turns these lengths into their dotted ones; other lengths stay.
constexpr std::array<LengthChange, 7> kDottedLengths{
    {{"64", "43"}, {"38", "26"}, {"21", "15"}, {"11", "6"}, {"5", "3"}, {"3", "2"}, {"2", "1"}}};

// A triplet symbol turns these lengths into their triplet ones.
constexpr std::array<LengthChange, 11> kTripletLengths{{{"43", "64"},
                                                        {"38", "64"},
                                                        {"26", "64"},
                                                        {"21", "48"},
                                                        {"15", "48"},
                                                        {"11", "24"},
                                                        {"6", "24"},
                                                        {"5", "12"},
                                                        {"3", "12"},
                                                        {"2", "6"},
                                                        {"1", "3"}}};

constexpr float kDrumToneClockTicks = 0.09f;
constexpr float kDrumRestFactor = 0.7f;
// The longest rest the tone output accepts ("P" 0 to 64).
constexpr int kMaxRestNumber = 64;

constexpr std::string_view kInitialLength = "38";
constexpr char kInitialOctave = '3';
constexpr char kLowestOctave = '1';
constexpr char kHighestOctave = '5';

template <std::size_t N>
void applyChange(const std::array<LengthChange, N>& table, std::string_view key, std::string& length) {
  for (const auto& [from, to] : table) {
    if (from == key) {
      length = to;
      return;
    }
  }
}

// Lower case, and "+"/"-" as octave steps up and down.
std::string normalised(std::string_view line) {
  std::string text = asciiLowerCase(line);
  for (char& c : text) {
    if (c == '+') c = '>';
    if (c == '-') c = '<';
  }
  return text;
}

std::string noteSound(char letter, char next) {
  std::string sound(1, letter);
  if (next == '!' && letter != 'c' && letter != 'f') sound += '-';
  if (next == '#' && letter != 'b' && letter != 'e') sound += '#';
  return sound;
}

struct LineState {
  std::string length{kInitialLength};
  char octave = kInitialOctave;
};

void playDrum(char digit, const LineState& state, ToneOutput& tones, NoteStriker& striker) {
  striker.strike(std::string_view(&digit, 1));
  // Only the sounding steps of the drum table, each a little shorter than in the jukebox.
  for (const int frequencyHz : DrumStepsHz(digit)) {
    if (frequencyHz != 0) tones.playTone(frequencyHz, kDrumToneClockTicks);
  }
  const int rest = DrumRestNumber(std::stoi(state.length));
  // A rest above the tone output's limit would be refused: it stays silent.
  if (rest <= kMaxRestNumber) tones.playMusic("MF p " + std::to_string(rest));
}

}  // namespace

int DrumRestNumber(int length) { return static_cast<int>(std::lround(static_cast<float>(length) / kDrumRestFactor)); }

void PlayMusicLine(std::string_view line, ToneOutput& tones, NoteStriker& striker) {
  if (line.empty()) return;
  const std::string text = normalised(line);
  LineState state;
  std::size_t position = 0;
  while (position < text.size()) {
    // Symbols that only change the state read on at once, even past the end
    // of the line, where the empty symbol then sounds the pass's string.
    std::string sound;
    for (;;) {
      const char symbol = position < text.size() ? text[position] : '\0';
      if (position < text.size()) ++position;
      const char next = position < text.size() ? text[position] : '\0';
      if (symbol == '<') {
        if (state.octave > kLowestOctave) --state.octave;
      } else if (symbol == '>') {
        if (state.octave < kHighestOctave) ++state.octave;
      } else if (symbol >= 'a' && symbol <= 'g') {
        sound = noteSound(symbol, next);
        break;
      } else if (symbol == 'x') {
        sound = "p" + state.length;
        break;
      } else if (IsDrumDigit(symbol)) {
        playDrum(symbol, state, tones, striker);
      } else if (symbol == '3') {
        applyChange(kTripletLengths, state.length, state.length);
      } else if (symbol == '.') {
        applyChange(kDottedLengths, state.length, state.length);
      } else if (symbol != '\0' && std::string_view("ytsiqhw").find(symbol) != std::string_view::npos) {
        applyChange(kLengthSymbols, std::string_view(&symbol, 1), state.length);
      } else {
        break;
      }
    }
    tones.playMusic("MF L" + state.length + " O" + state.octave + sound);
    striker.strike(sound);
  }
}

}  // namespace melotar::studio
