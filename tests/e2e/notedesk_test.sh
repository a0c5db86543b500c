#!/bin/bash
# notedesk as a user drives it: open a collection through the menus, play a
# song, type "cde" in the test field and press Test, then File > Exit. The
# sound goes to a WAV file, which must end with c, d and e of octave 3, each
# sounding for 27 playback ticks; the terminal must be as it was found.
# Usage: notedesk_test.sh PATH-TO-NOTEDESK FIXTURE-DIR
set -u
source "$(dirname "$0")/harness.sh"
NOTEDESK="$1"
FIXTURES="$2"
WAV_NOTES="$(dirname "$0")/notedesk_wav_notes.py"
e2e_require_programs "$NOTEDESK"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to read the WAV file"; exit 77; }

MUSIC="$E2E_WORK/Music"
WAV="$E2E_WORK/notedesk.wav"
mkdir -p "$MUSIC"
cp "$FIXTURES/titled.tun" "$MUSIC/Town.TUN"

pane_has() { e2e_capture | grep -qF -- "$1"; }
clock_text() { e2e_capture | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}' | head -n 1; }
# The clock shows a time and then a later one.
clock_ticks() {
  local first="" deadline=$((SECONDS + 4))
  while [ -z "$first" ] && [ $SECONDS -le $deadline ]; do first="$(clock_text)"; sleep 0.1; done
  [ -n "$first" ] || return 1
  while [ $SECONDS -le $deadline ]; do
    [ "$(clock_text)" != "$first" ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_start "$MUSIC" "MELOTAR_AUDIO=wav:$WAV" -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" || e2e_fail "the main form did not show"
e2e_wait_for "ABCDEFG012456789" || e2e_fail "the note display did not show"
e2e_check "in the alternate screen while running" [ "$(e2e_pane_flag alternate_on)" = 1 ]
e2e_check "the screen fill shows where no form is" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 25p | grep -qF '♦♦♦♦'"
e2e_check "the clock shows the time once a second" clock_ticks

# File > Open, then Ok on the first file, which the form selects itself.
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open"
e2e_send -l o
e2e_wait_for "Open File..." 5 || e2e_fail "the file-open form did not show"
e2e_check "the first file is chosen" e2e_wait_for "Town.TUN" 5
e2e_send M-o
e2e_wait_for "1. Town theme" 5 || e2e_fail "the collection did not load"
e2e_check "the collection title" pane_has "Title: Town"
e2e_check "the list has the entry for song 123" pane_has "3. Night"
e2e_check "the hand-off file is gone" [ ! -e "$MUSIC/lala.tmp" ]

# To the list (Tab twice from the test field), first entry, Enter plays it.
e2e_send Tab Tab Down Enter
e2e_wait_for "Current line: tcdefg" 10 || e2e_fail "the song did not play"

# Back round to the test field, type a line and press Test.
e2e_send Tab Tab
e2e_send_text "cde"
e2e_wait_for "│cde " 5 || e2e_fail "the test field did not take the text"
e2e_send M-t
e2e_wait_for "Current line: cde" 10 || e2e_fail "the test line did not play"
# The caption shows before the line plays, and Exit ends the program at once:
# give the three notes (a sixth of a second) time to sound to their end.
sleep 0.5

e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open again"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "Exit: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
e2e_check "Exit: left the alternate screen" [ "$(e2e_pane_flag alternate_on)" = 0 ]
e2e_check "Exit: the normal screen is back" pane_has "$E2E_NORMAL_MARK"
e2e_check "Exit: the forms are gone" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Test Music:'"
e2e_check "Exit: cursor visible" [ "$(e2e_pane_flag cursor_flag)" = 1 ]
e2e_check "Exit: tty modes restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]

# Song 1 is tcdefg (length 39: 25 ticks), the test line cde (length 38: 27 ticks).
e2e_check "the WAV file was written" [ -s "$WAV" ]
e2e_check "the WAV holds the song, then c d e of octave 3 for 27 ticks each" \
  python3 "$WAV_NOTES" "$WAV" --expect 523:25 587:25 659:25 699:25 784:25 523:27 587:27 659:27
e2e_pass
