#include "studio/LinePlayer.h"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "common/AsciiText.h"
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

// Each drum's tone sequence in Hz; drum 3 does not exist.
constexpr std::array<int, 4> kDrum0{175, 175, 100, 40};
constexpr std::array<int, 8> kDrum1{500, 300, 520, 320, 540, 340, 550, 350};
constexpr std::array<int, 8> kDrum2{1000, 1200, 1200, 1400, 1100, 1100, 1300, 500};
constexpr std::array<int, 10> kDrum4{950, 1950, 750, 1750, 550, 1550, 350, 1350, 150, 1150};
constexpr std::array<int, 10> kDrum5{210, 220, 230, 240, 250, 260, 270, 280, 290, 600};
constexpr std::array<int, 10> kDrum6{900, 800, 700, 600, 500, 400, 300, 200, 100, 60};
constexpr std::array<int, 10> kDrum7{300, 290, 285, 280, 275, 270, 265, 258, 251, 230};
constexpr std::array<int, 10> kDrum8{400, 380, 360, 340, 320, 300, 280, 250, 220, 150};
constexpr std::array<int, 10> kDrum9{150, 145, 140, 135, 130, 125, 115, 100, 80, 50};

constexpr float kDrumToneClockTicks = 0.09f;
constexpr float kDrumRestFactor = 0.7f;
// The longest rest the tone output accepts ("P" 0 to 64).
constexpr int kMaxRestNumber = 64;

constexpr std::string_view kInitialLength = "38";
constexpr char kInitialOctave = '3';
constexpr char kLowestOctave = '1';
constexpr char kHighestOctave = '5';

std::span<const int> drumTones(char digit) {
  switch (digit) {
    case '0': return kDrum0;
    case '1': return kDrum1;
    case '2': return kDrum2;
    case '4': return kDrum4;
    case '5': return kDrum5;
    case '6': return kDrum6;
    case '7': return kDrum7;
    case '8': return kDrum8;
    case '9': return kDrum9;
    default: return {};
  }
}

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
  for (int frequencyHz : drumTones(digit)) tones.playTone(frequencyHz, kDrumToneClockTicks);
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
      } else if (!drumTones(symbol).empty()) {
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
