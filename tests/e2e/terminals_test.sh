#!/bin/bash
# The players in the terminals people have: 80x24, 80x25 and larger windows;
# a terminal too small, where no key may act on the hidden screen; terminal
# types without cursor addressing or without an alternate screen; Ctrl+C,
# SIGTERM and SIGHUP while sound plays; a key pressed while a line ends.
# Usage: terminals_test.sh PART JUKEBOX NOTEDESK TUNEMINE, where PART is one
# of the numbered groups below (sizes, small, types, signals, line_end_keys,
# tunemine), so that ctest runs them side by side.
set -u
source "$(dirname "$0")/harness.sh"
PART="$1"
JUKEBOX="$2"
NOTEDESK="$3"
TUNEMINE="$4"
e2e_require_programs "$JUKEBOX" "$NOTEDESK" "$TUNEMINE"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to read the pane by cells"; exit 77; }

MUSIC="$E2E_WORK/Music"
mkdir -p "$MUSIC"
# Song 1: lines of one whole note each, so nearly all the time is the last
# symbol of a line; song 2: a long line of repeated notes.
{
  printf '; Melotar File v1.0\r\n; $TITLE Terminals\r\n; $GENDATE 12-20-2026\r\n; $GENTIME 23:30:00\r\n; $SONGS BEGIN\r\n; $SONG 1\r\n'
  for _ in $(seq 40); do printf 'wc\r\n'; done
  printf '; $SONG ENDS\r\n; $SONG 2\r\n'
  for _ in $(seq 20); do printf 'qcccccccccccccccccccccccc\r\n'; done
  printf '; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n; $SONG TITLE 1 Whole notes\r\n; $SONG TITLE 2 Repeated\r\n'
} >"$MUSIC/Set.tun"

# Names, sizes and times in the folder (not its parent, which the harness
# writes to), and the contents.
folder_state() { (cd "$MUSIC" && find . -printf '%p %s %T@\n' | sort && md5sum ./*); }

# The text of the pane at ROW, COLUMN (1-based), LENGTH characters.
cells() {
  e2e_capture | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
row, col, length = (int(a) for a in sys.argv[1:4])
text = rows[row - 1] if row <= len(rows) else ""
print(text[col - 1:col - 1 + length])' "$1" "$2" "$3"
}
cells_are() { [ "$(cells "$1" "$2" "${#3}")" = "$3" ]; }
# True when ROW (1-based) holds no character but those of SET.
row_only() { [ -z "$(e2e_row "$1" | tr -d "$2")" ]; }
# True when ROW from COLUMN on holds only notedesk's fill (or blanks).
fill_from() { [ -z "$(cells "$1" "$2" 200 | tr -d ' ♦')" ]; }
cells_hold() { cells "$1" "$2" "$3" | grep -qF -- "$4"; }

start_jukebox() {
  E2E_COLS="$1" E2E_ROWS="$2" e2e_start "$MUSIC" MELOTAR_AUDIO=none "${@:3}" -- "$JUKEBOX" ||
    e2e_fail "tmux could not start jukebox"
}
start_notedesk() {
  E2E_COLS="$1" E2E_ROWS="$2" e2e_start "$MUSIC" MELOTAR_AUDIO=none "${@:3}" -- "$NOTEDESK" ||
    e2e_fail "tmux could not start notedesk"
}
into_player() {
  e2e_wait_for "Set.tun" 10 || e2e_fail "$1: the browser did not list Set.tun"
  e2e_send Down Enter
  e2e_wait_for "Song 1 of 2" 10 || e2e_fail "$1: the player did not start"
}

# Screen rows 24 and (where shown) 25 hold only notedesk's fill; uses $top,
# $rows.
bottom_rows_fill() {
  e2e_check "$1: screen row 24 is fill" fill_from $((top + 24)) 1
  if [ "$rows" -ge 25 ]; then e2e_check "$1: screen row 25 is fill" fill_from $((top + 25)) 1; fi
}

# The helpers of the signal cases (4 and 7).
ended_within() {
  local started="$1" ms
  e2e_wait_exit 5 || return 1
  ms=$(((${EPOCHREALTIME/./} - started) / 1000))
  echo "$2: ended ${ms} ms after the signal (up to the 50 ms poll of the test)"
  # Loose for a loaded machine, yet below the 1.8 s that the whole note of
  # the notedesk case still lasts when the signal comes.
  [ "$ms" -lt 1000 ]
}
restored() {
  e2e_check "$1: left the alternate screen" [ "$(e2e_pane_flag alternate_on)" = 0 ]
  e2e_check "$1: cursor visible" [ "$(e2e_pane_flag cursor_flag)" = 1 ]
  e2e_check "$1: tty modes restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]
}
# signal_ends SIG NAME: Ctrl+C for INT, else the signal; the program must
# end soon with the terminal restored.
signal_ends() {
  local started=${EPOCHREALTIME/./}
  if [ "$1" = INT ]; then e2e_send C-c; else e2e_signal "$1"; fi
  e2e_check "$2: gone soon" ended_within "$started" "$2"
  restored "$2"
}

# 1. Sizes: the 80x25 screen at the top left of 80x25, its first 24 rows on
# 80x24, in the middle of 120x40 with the rest blank; row 25 is background.
part_sizes() {
  for size in "80 24 0 0" "80 25 0 0" "120 40 7 20"; do
    read -r cols rows top left <<<"$size"
    name="jukebox ${cols}x${rows}"
    start_jukebox "$cols" "$rows"
    into_player "$name"
    e2e_check "$name: the main box title on screen row 3" cells_are $((top + 3)) $((left + 6)) "Melotar Player v2.2"
    e2e_check "$name: the button bar on screen row 8" cells_are $((top + 8)) $((left + 7)) "Play  Stop  pAuse"
    e2e_check "$name: the song title on screen row 22" cells_are $((top + 22)) $((left + 7)) "Song Title: Whole notes"
    e2e_check "$name: the meter labels on screen row 21" cells_are $((top + 21)) $((left + 62)) "ABCDEFG012456789"
    if [ "$rows" -ge 25 ]; then
      e2e_check "$name: screen row 25 holds only background" row_only $((top + 25)) ' █'
    fi
    if [ "$top" -gt 0 ]; then
      e2e_check "$name: blank above the screen" row_only "$top" ' '
      e2e_check "$name: blank below the screen" row_only $((top + 26)) ' '
      e2e_check "$name: blank left of the screen" cells_are $((top + 12)) 1 "$(printf '%*s' "$left" '')"
    fi
    e2e_send Escape
    e2e_wait_exit 5 || e2e_fail "$name: Escape did not end jukebox"

    name="notedesk ${cols}x${rows}"
    start_notedesk "$cols" "$rows"
    e2e_wait_for "Test Music:" 10 || e2e_fail "$name: the main form did not show"
    e2e_check "$name: the main form's title on screen row 1" cells_hold $((top + 1)) $((left + 1)) 56 "Notedesk"
    e2e_check "$name: the note display's labels on screen row 2" cells_are $((top + 2)) $((left + 64)) "ABCDEFG012456789"
    bottom_rows_fill "$name: the main form"
    # Every form: the file-open form and the about form, over the main form.
    e2e_send M-f
    e2e_wait_for "Save As..." 5 && e2e_send -l o
    e2e_check "$name: the file-open form" e2e_wait_for "Open File..." 5
    bottom_rows_fill "$name: the file-open form"
    e2e_send Escape
    e2e_wait_gone "Open File..." 5
    e2e_send M-h
    sleep 0.3
    e2e_send Enter
    e2e_check "$name: the about form" e2e_wait_for "a player for the music" 5
    bottom_rows_fill "$name: the about form"
    e2e_send Enter
    e2e_wait_gone "a player for the music" 5
    e2e_send M-f
    e2e_wait_for "Save As..." 5 && e2e_send -l x
    e2e_check "$name: File > Exit ends it" e2e_wait_exit 5 || { e2e_signal TERM; e2e_wait_exit 5; }
  done
}

# 2. Too small: while the size message hides the screen, no key acts.
part_small() {
  for keys_case in "browser|Down Down DC y" "player|n" "browser|Enter"; do
    where="${keys_case%%|*}"
    read -r -a keys <<<"${keys_case#*|}"
    name="60x20 $where: ${keys[*]}"
    before="$(folder_state)"
    start_jukebox 80 25
    [ "$where" = player ] && into_player "$name" || e2e_wait_for "Set.tun" 10
    e2e_resize 60 20
    e2e_wait_for "please make it larger" 5 || e2e_fail "$name: no size message"
    e2e_check "$name: the message names the way out" e2e_wait_for "Ctrl+C quits." 2
    e2e_send "${keys[@]}"
    [ "$where" = player ] && { e2e_send_text "name"; e2e_send Enter; }
    sleep 0.5
    e2e_resize 80 25
    if [ "$where" = player ]; then
      e2e_check "$name: no naming prompt" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Name this song'"
    else
      e2e_check "$name: still the browser" e2e_wait_for "File Selection" 5
    fi
    e2e_check "$name: the folder is unchanged" [ "$before" = "$(folder_state)" ]
    e2e_send C-c
    e2e_wait_exit 5 || e2e_fail "$name: Ctrl+C did not end jukebox"
  done
}

# 3. Terminal types: start, Escape, what the pane shows after.
part_types() {
  for term in dumb linux xterm-256color; do
    name="TERM=$term"
    start_jukebox 80 25 "TERM=$term"
    if [ "$term" = dumb ]; then
      e2e_wait_exit 5 || e2e_fail "$name: jukebox did not end"
      e2e_check "$name: exit status 1" [ "$E2E_EXIT_STATUS" = 1 ]
      e2e_check "$name: a one-line message" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 2p | grep -qx 'jukebox: terminal type \"dumb\" cannot place the cursor'"
      e2e_check "$name: the pane shows that message and nothing else" [ "$(e2e_capture | grep -c .)" = 3 ]
      continue
    fi
    e2e_wait_for "File Selection" 10 || e2e_fail "$name: the browser did not show"
    e2e_send Escape
    e2e_wait_exit 5 || e2e_fail "$name: Escape did not end jukebox"
    e2e_check "$name: no glyph of the player is left" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -q '[█░▒▓▄]'"
    e2e_check "$name: the closing message" e2e_wait_for "You must select a file. (error 1)" 2
    if [ "$term" = linux ]; then
      e2e_check "$name: the screen was cleared, the message at the top" cells_are 1 1 "You must select a file. (error 1)"
    else
      e2e_check "$name: the shell's screen is back" e2e_wait_for "$E2E_NORMAL_MARK" 2
    fi
  done
  start_jukebox 80 25 "TERM=linux"
  into_player "TERM=linux playing"
  e2e_send Escape
  e2e_wait_exit 5 || e2e_fail "TERM=linux playing: Escape did not end jukebox"
  e2e_check "TERM=linux playing: the screen is clean after Escape" [ -z "$(e2e_capture | grep -v "^E2E exit status" | tr -d ' \n')" ]
}

# 4. Signals while sound plays: gone soon, terminal restored.
part_signals() {
  for sig in INT TERM HUP; do
    name="notedesk Test wcccccc, SIG$sig"
    start_notedesk 80 25
    e2e_wait_for "Test Music:" 10 || e2e_fail "$name: the main form did not show"
    e2e_send_text "wcccccc"
    e2e_send M-t
    e2e_wait_for "Current line: wcccccc" 10 || e2e_fail "$name: the test line did not play"
    sleep 0.2
    signal_ends "$sig" "$name"

    name="jukebox repeated notes, SIG$sig"
    start_jukebox 80 25
    into_player "$name"
    e2e_send Right
    e2e_wait_for "Song 2 of 2" 5 || e2e_fail "$name: Right did not go to song 2"
    sleep 0.5
    signal_ends "$sig" "$name"
  done
}

# 5. A key pressed while the last symbol of a line sounds acts: in song 1
# every line is one whole note, so each R lands there.
part_line_end_keys() {
  start_jukebox 80 25
  into_player "R at a line's end"
  expected="Repeat One"
  for press in 1 2 3 4; do
    sleep 0.4
    e2e_send r
    e2e_check "R at a line's end, press $press: $expected" e2e_wait_for "$expected" 3
    [ "$expected" = "Repeat One" ] && expected="Repeat All" || expected="Repeat One"
  done
  e2e_send Escape
  e2e_check "Escape at a line's end ends jukebox at the first press" e2e_wait_exit 4
}

# 6. and 7.: tunemine.
part_tunemine() {
  # 6. tunemine without colours: TERM=dumb and NO_COLOR send no colour codes.
  for env_case in "TERM=dumb" "NO_COLOR=1"; do
    name="tunemine $env_case"
    E2E_COLS=80 E2E_ROWS=25 e2e_start "$MUSIC" "$env_case" -- "$TUNEMINE" || e2e_fail "$name: tmux could not start it"
    e2e_wait_for "Enter to cancel" 5 || e2e_fail "$name: no first question"
    e2e_check "$name: no colour on the pane" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p -e | grep -q $'\x1b\\[[0-9;]*m'"
    e2e_send Enter
    e2e_wait_exit 5 || e2e_fail "$name: Enter did not end it"
  done

  # 7. Signals during tunemine's conversion of a large world (sparse: no disk
  # space taken), on a terminal.
  truncate -s 8G "$E2E_WORK/Huge.zzt"
  for sig in INT TERM HUP; do
    name="tunemine converting, SIG$sig"
    E2E_COLS=80 E2E_ROWS=25 e2e_start "$E2E_WORK" -- "$TUNEMINE" || e2e_fail "$name: tmux could not start it"
    e2e_wait_for "Enter to cancel" 5 || e2e_fail "$name: no first question"
    e2e_send_text "Huge.zzt"
    e2e_send Enter
    e2e_wait_for "extract to?" 5 && e2e_send_text "huge.tun" && e2e_send Enter
    e2e_wait_for "world name?" 5 && e2e_send Enter
    e2e_wait_for "the default of 6." 5 && sleep 0.2 && e2e_send Enter
    e2e_wait_for "Virtual line:" 10 || e2e_fail "$name: the conversion did not start"
    sleep 0.3
    started=${EPOCHREALTIME/./}
    if [ "$sig" = INT ]; then e2e_send C-c; else e2e_signal "$sig"; fi
    e2e_check "$name: gone soon" ended_within "$started" "$name"
    e2e_check "$name: tty modes restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]
    e2e_check "$name: the conversion had not finished" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Complete.'"
  done
}

case "$PART" in
  sizes | small | types | signals | line_end_keys | tunemine) "part_$PART" ;;
  *) echo "unknown part: $PART (sizes, small, types, signals, line_end_keys, tunemine)"; exit 2 ;;
esac
e2e_pass
