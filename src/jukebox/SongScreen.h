#pragma once
// What the jukebox shows of the song being played: the song row with its
// progress bar and percentage, the line rows, the song grid and the title
// row. Drawing only reads the player's state.
#include <cstdint>
#include <string>

#include "jukebox/JukeboxState.h"
#include "terminal/TextScreen.h"

namespace melotar {

// The percentage of the song done as the title bar shows it: the number's
// text cut to its first six characters. A song of length 0 shows 0.
std::string ProgressPercentText(std::int32_t doneLines, std::int32_t songLength);

// Divisor of the progress bar: one bar cell per this many lines.
int ProgressDivisor(std::int32_t songLength);

// Text row 3 and the progress display (bar, title-bar percentage).
void ShowSongRowAndProgress(const JukeboxState& state, TextScreen& screen);
// Text row 7 ("Line:", "Octave:", "Speed:") and text row 8 (the music line in
// the colours of the play mode).
void ShowLineRows(const JukeboxState& state, TextScreen& screen);
// Text row 7 as ShowLineRows draws it, and text row 8 blank: for a pass with
// no music line to show (a song end is not music).
void ShowLineRowsWithoutMusic(const JukeboxState& state, TextScreen& screen);
// The time row, text row 1 (screen row 4) from column 7: "0:12 / 3:45",
// how far the song has played and how long it plays.
void ShowTimeRow(TextScreen& screen, double elapsedSeconds, double totalSeconds);

// The song numbers where SongGridLayout puts them, the current one white;
// a window of a larger grid is drawn on blank rows, with its marks.
void DrawSongGrid(const JukeboxState& state, TextScreen& screen);
// "Song Title: " and the current song's title on row 22.
void DrawSongTitleRow(const JukeboxState& state, TextScreen& screen);

}  // namespace melotar
