#include "music/LinePlayer.h"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "common/AsciiText.h"
#include "sound/DrumSounds.h"
#include "sound/ToneOutput.h"

namespace melotar::notedesk {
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
char normalised(char c) {
  if (c == '+') return '>';
  if (c == '-') return '<';
  return asciiLower(c);
}

std::string noteSound(char letter, char next) {
  std::string sound(1, letter);
  if (next == '!' && letter != 'c' && letter != 'f') sound += '-';
  if (next == '#' && letter != 'b' && letter != 'e') sound += '#';
  return sound;
}

void playDrum(char digit, std::string_view length, ToneOutput& tones, NoteStriker& striker) {
  striker.strike(std::string_view(&digit, 1));
  // Only the sounding steps of the drum table, each a little shorter than in the jukebox.
  for (const int frequencyHz : DrumStepsHz(digit)) {
    if (frequencyHz != 0) tones.playTone(frequencyHz, kDrumToneClockTicks);
  }
  const int rest = DrumRestNumber(std::stoi(std::string(length)));
  // A rest above the tone output's limit would be refused: it stays silent.
  if (rest <= kMaxRestNumber) tones.playMusic("MF p " + std::to_string(rest));
}

}  // namespace

int DrumRestNumber(int length) { return static_cast<int>(std::lround(static_cast<float>(length) / kDrumRestFactor)); }

MusicLinePlayer::MusicLinePlayer(ToneOutput& tones, NoteStriker& striker)
    : tones_(tones), striker_(striker), length_(kInitialLength), octave_(kInitialOctave) {}

void MusicLinePlayer::feed(std::string_view piece) {
  for (const char c : piece) {
    const char symbol = normalised(c);
    if (held_) act(*held_, symbol);
    held_ = symbol;
  }
}

void MusicLinePlayer::finish() {
  if (held_) act(*held_, '\0');
  // A line that ends with a symbol that reads on has one more pass with no symbol.
  if (readingOn_) playPass("");
  held_.reset();
  readingOn_ = false;
  length_ = kInitialLength;
  octave_ = kInitialOctave;
}

void MusicLinePlayer::act(char symbol, char next) {
  readingOn_ = true;
  if (symbol == '<') {
    if (octave_ > kLowestOctave) --octave_;
  } else if (symbol == '>') {
    if (octave_ < kHighestOctave) ++octave_;
  } else if (symbol >= 'a' && symbol <= 'g') {
    playPass(noteSound(symbol, next));
  } else if (symbol == 'x') {
    playPass("p" + length_);
  } else if (IsDrumDigit(symbol)) {
    playDrum(symbol, length_, tones_, striker_);
  } else if (symbol == '3') {
    applyChange(kTripletLengths, length_, length_);
  } else if (symbol == '.') {
    applyChange(kDottedLengths, length_, length_);
  } else if (symbol != '\0' && std::string_view("ytsiqhw").find(symbol) != std::string_view::npos) {
    applyChange(kLengthSymbols, std::string_view(&symbol, 1), length_);
  } else {
    playPass("");
  }
}

void MusicLinePlayer::playPass(const std::string& sound) {
  readingOn_ = false;
  tones_.playMusic("MF L" + length_ + " O" + octave_ + sound);
  striker_.strike(sound);
}

void PlayMusicLine(std::string_view line, ToneOutput& tones, NoteStriker& striker) {
  MusicLinePlayer player(tones, striker);
  player.feed(line);
  player.finish();
}

}  // namespace melotar::notedesk
