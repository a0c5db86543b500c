#pragma once
// Plays one symbol of a music line in ZZT's music notation: translates it
// into music macro strings and drum tones for the tone output, raises its
// level meter, and waits until no note is left waiting to start, redrawing
// the meters about once per clock tick meanwhile.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "music/SymbolTranslation.h"
#include "music/TranslatorState.h"
#include "sound/ToneOutput.h"

namespace melotar {

// Redraws the meters and shows the screen while a symbol sounds; the main
// loop passes UpdateMeters followed by presenting the screen. May be empty.
using MeterRedraw = std::function<void()>;

// One clock tick of the DOS clock (18.2 per second): the pace of the meter
// redraws while a symbol sounds.
inline constexpr std::chrono::microseconds kClockTick{54945};

// Every music line starts from this music macro string: foreground, normal
// articulation, octave 2, length 32, tempo 137 (the line-start state below).
inline constexpr std::string_view kLineResetString = "mfmno2l32t137";

// Starts a music line: the tone output gets kLineResetString, and the note
// length value, octave counter and triplet counter their line-start values.
void StartMusicLine(TranslatorState& state, ToneOutput& tone);

// Plays the symbol at `symbolPosition` (1-based) of `musicLine`, using and
// changing the state's note length value, octave counter, triplet counter and
// meter levels. A note followed by "#" or "!" raises the position by one.
// Returns as soon as the tone output reports no pending notes. A string the
// tone output rejects as an illegal function call (a triplet length or drum
// rest above 64) sounds nothing; the symbol goes on.
void PlaySymbol(TranslatorState& state, ToneOutput& tone, std::string_view musicLine, std::int32_t& symbolPosition,
                const MeterRedraw& redraw);

// The strings for a note: letter with "+" (sharp) or "-" (flat) and length n,
// after the replacements for notes the tone output lacks ("C-" -> "<B>n",
// "F-" -> "Fn", "E+" -> "Fn", "B+" -> ">Cn<").
std::string NoteString(char letter, char accidental, std::int32_t length);

}  // namespace melotar
