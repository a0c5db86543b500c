#pragma once
// notedesk's player for one music line in ZZT's notation: each note, rest or
// drum becomes music macro strings and drum tones for the tone output in
// foreground mode, and a strike of the note display.
#include <optional>
#include <string>
#include <string_view>

namespace melotar {
class ToneOutput;
}

namespace melotar::notedesk {

// What the line player strikes: the note display, or a recorder in tests.
class NoteStriker {
 public:
  virtual ~NoteStriker() = default;
  // `value` is a note letter, a drum digit, or any other text (a note with an
  // accidental, a rest, an empty text), which lights no bar.
  virtual void strike(std::string_view value) = 0;
};

// Plays a music line handed over in pieces, symbol by symbol as the pieces
// come: a symbol is acted on once the character after it is known, so a
// line of any length holds one character. finish() ends the line; the player
// then starts the next line afresh.
class MusicLinePlayer {
 public:
  MusicLinePlayer(ToneOutput& tones, NoteStriker& striker);
  void feed(std::string_view piece);
  void finish();

 private:
  void act(char symbol, char next);
  void playPass(const std::string& sound);

  ToneOutput& tones_;
  NoteStriker& striker_;
  std::string length_;
  char octave_;
  std::optional<char> held_;  // the last character fed, not yet acted on
  bool readingOn_ = false;    // the last symbol changed the state only
};

// Plays `line` to its end. Every state (length "38", octave "3") starts
// afresh. A drum rest longer than the tone output accepts is left silent.
void PlayMusicLine(std::string_view line, ToneOutput& tones, NoteStriker& striker);

// The rest that follows a drum: the length divided by 0.7, rounded.
int DrumRestNumber(int length);

}  // namespace melotar::notedesk
