#!/bin/bash
# jukebox as a user drives it: pick a collection in the browser, watch the
# main screen and its time row advance, press Right, R, V, A, S, P, name a
# song with N, quit with Escape. The shell's screen must come back, the title
# line must be at the end of the file, and the WAV file must begin with the
# first notes of song 1 at their pitches: t then c d e f g of octave 2, 27
# playback ticks each.
# Usage: jukebox_test.sh PATH-TO-JUKEBOX
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
WAV_NOTES="$(dirname "$0")/notedesk_wav_notes.py"
e2e_require_programs "$JUKEBOX"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to read the WAV file"; exit 77; }

MUSIC="$E2E_WORK/Music"
WAV="$E2E_WORK/jukebox.wav"
mkdir -p "$MUSIC/Older"
TUN="$MUSIC/Set.TUN"
{
  printf '; Melotar File v1.0\r\n; $TITLE E2E~set\r\n; $GENDATE 12-20-2026\r\n; $GENTIME 23:30:00\r\n; $SONGS BEGIN\r\n'
  printf '; $SONG 1\r\ntcdefg\r\n'
  for _ in 1 2 3 4 5 6 7 8; do printf 'qcegcegcegceg\r\n'; done
  printf '; $SONG ENDS\r\n; $SONG 2\r\n'
  for _ in 1 2 3 4 5 6 7 8 9 10; do printf 'qgfedcdefgfedc\r\n'; done
  printf '; $SONG ENDS\r\n; $SONG 3\r\nhcdefg\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n'
  printf '; $SONG TITLE 1 Morning\r\n'
} >"$TUN"

pane_has() { e2e_capture | grep -qF -- "$1"; }
row_has() { e2e_row "$1" | grep -qF -- "$2"; }

e2e_start "$MUSIC" "MELOTAR_AUDIO=wav:$WAV" -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" || e2e_fail "the browser did not show"
e2e_wait_for "1 TUNs" 5 || e2e_fail "the TUN count did not show"
e2e_check "the sub-directory is listed first" row_has 6 "Older"
e2e_check "the TUN file follows it" row_has 7 "Set.TUN"
e2e_check "in the alternate screen while running" [ "$(e2e_pane_flag alternate_on)" = 1 ]
e2e_send Down Down
e2e_wait_for "Set.TUN: JUKEBOX file," 5 || e2e_fail "the information row did not name the file"
e2e_send Enter

e2e_wait_for "Melotar Player v2.2" 10 || e2e_fail "the main screen did not show"
e2e_wait_for "Song 1 of 3" 5 || e2e_fail "the song row did not show"
e2e_check "the collection title, tilde as blank" row_has 5 "Title: E2E set"
e2e_check "the repeat label" row_has 5 "Repeat All"
e2e_check "the button bar" row_has 8 "Play  Stop  pAuse  Load  ◄ Back  Next ►  < Seek >"
e2e_check "the line status" e2e_wait_for "Octave: 2  Speed:" 5
e2e_check "the song title" row_has 22 "Song Title: Morning"
e2e_check "the meter labels" row_has 21 "ABCDEFG012456789"
e2e_check "the song grid" row_has 21 "1  2  3"
e2e_check "the percentage in the title bar" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 3p | grep -qE 'v2\.2 +- [ .0-9]+%'"
e2e_wait_for "qcegcegcegceg" 5 || e2e_fail "song 1 did not go on to its second line"
time_row_reads() { e2e_row 4 | grep -qE "^.{6}$1 / 0:[0-9]{2} "; }
e2e_check "the time row shows elapsed and total time" time_row_reads "0:0[0-9]"
e2e_check "the time row advances" e2e_wait_for "0:03 / 0:" 10

e2e_send Right
e2e_wait_for "Song 2 of 3" 5 || e2e_fail "Right did not go to song 2"
e2e_check "song 2 has no title" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 22p | grep -qE 'Song Title: +[░▒▓]'"
e2e_send r
e2e_wait_for "Repeat One" 5 || e2e_fail "R did not switch to Repeat One"
e2e_send v
e2e_wait_for "VUs - style 1" 5 || e2e_fail "V did not choose meter style 1"
e2e_send a
e2e_check "Pause keeps the line on screen" e2e_wait_for "qgfedcdefgfedc" 5
e2e_send s
e2e_wait_for "Song 1 of 3" 5 || e2e_fail "Stop did not go back to song 1"
e2e_check "Stop shows no music line" bash -c "sleep 0.3; ! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 11p | grep -qE '[cdefgq]{5}'"
e2e_send p
e2e_wait_for "tcdefg" 5 || e2e_fail "Play did not start song 1 from its first line"
e2e_send Right
e2e_wait_for "Song 2 of 3" 5 || e2e_fail "Right did not go to song 2 again"

e2e_send n
e2e_wait_for "Name this song, or press Enter to cancel:" 5 || e2e_fail "N did not ask for a name"
e2e_send_text "Evening walkx"
e2e_send BSpace
e2e_wait_for ": Evening walk " 5 || e2e_fail "the name was not echoed"
e2e_send Enter
e2e_wait_gone "Name this song" 5 || e2e_fail "the prompt did not go"
e2e_check "the new title shows from the next line on" e2e_wait_for "Song Title: Evening walk" 10

e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_check "Escape: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
e2e_check "Escape: left the alternate screen" [ "$(e2e_pane_flag alternate_on)" = 0 ]
e2e_check "Escape: the shell's screen is back" pane_has "$E2E_NORMAL_MARK"
e2e_check "Escape: the player is gone" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Melotar Player'"
e2e_check "Escape: cursor visible" [ "$(e2e_pane_flag cursor_flag)" = 1 ]
e2e_check "Escape: tty modes restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]
title_line_is_last() {
  python3 -c 'import sys; sys.exit(0 if open(sys.argv[1], "rb").read().endswith(b"; $EOF\r\n; $SONG TITLE 1 Morning\r\n; $SONG TITLE 2 Evening walk\r\n") else 1)' "$TUN"
}
e2e_check "the title line is appended at the end of the file" title_line_is_last

# t sets length 32; c d e f g of octave 2 at tempo 137 sound 27 ticks each.
first_notes_ok() {
  python3 - "$WAV_NOTES" "$WAV" <<'PY'
import importlib.util, sys
module_info = importlib.util.spec_from_file_location("wav_notes", sys.argv[1])
wav_notes = importlib.util.module_from_spec(module_info)
module_info.loader.exec_module(wav_notes)
found = wav_notes.notes(sys.argv[2])[:5]
wanted = [(262, 27), (294, 27), (330, 27), (349, 27), (392, 27)]
for (hz, ticks), (want_hz, want_ticks) in zip(found, wanted):
    print("%.1f Hz %.1f ticks (expected %d Hz %d ticks)" % (hz, ticks, want_hz, want_ticks))
ok = len(found) == 5 and all(abs(hz - w) <= w * 0.02 and abs(t - wt) <= 2.5
                             for (hz, t), (w, wt) in zip(found, wanted))
sys.exit(0 if ok else 1)
PY
}
e2e_check "the WAV file was written" [ -s "$WAV" ]
e2e_check "the WAV begins with c d e f g of octave 2, 27 ticks each" first_notes_ok
e2e_pass
