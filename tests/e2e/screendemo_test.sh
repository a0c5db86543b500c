#!/bin/bash
# The terminal backend on a real terminal: glyphs and colours arrive, keys
# arrive as DOS key strings, line input echoes, a small terminal gets a
# message, and the terminal is restored after a normal end, a run-time error,
# Ctrl+C, SIGTERM and SIGHUP.
# Usage: screendemo_test.sh PATH-TO-SCREENDEMO
set -u
source "$(dirname "$0")/harness.sh"
DEMO="$(realpath "$1")"
e2e_require_programs "$DEMO"
e2e_require_tmux

start_demo() {
  e2e_start "$E2E_WORK" -- "$DEMO" || e2e_fail "tmux could not start the demo"
  e2e_wait_for "Melotar screen demo" || e2e_fail "the demo did not draw its screen"
  e2e_wait_for "Last key: none" || e2e_fail "no status row"
}

# Presses one key (tmux key name or -l text) and waits for the demo's report.
expect_key() {
  local expected="$1"
  shift
  e2e_send "$@"
  e2e_check "key $* shows as '$expected'" e2e_wait_for "Last key: $expected" 5
}

pane_has() { e2e_capture | grep -qF -- "$1"; }
colours_have() { e2e_capture_colours | grep -qF -- "$1"; }

# The terminal is back as it was: out of the alternate screen (the wrapper's
# line from before the program shows again), cursor shown, tty modes as before.
expect_restored() {
  local how="$1"
  e2e_check "$how: left the alternate screen" [ "$(e2e_pane_flag alternate_on)" = 0 ]
  e2e_check "$how: the normal screen is back" pane_has "$E2E_NORMAL_MARK"
  e2e_check "$how: the demo's screen is gone" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Melotar screen demo'"
  e2e_check "$how: cursor visible" [ "$(e2e_pane_flag cursor_flag)" = 1 ]
  e2e_check "$how: tty modes restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]
  e2e_check "$how: mouse reporting off" [ "$(e2e_pane_flag mouse_any_flag)$(e2e_pane_flag mouse_standard_flag)" = 00 ]
}

# --- glyphs, colours, keys -------------------------------------------------
start_demo
e2e_check "in the alternate screen while running" [ "$(e2e_pane_flag alternate_on)" = 1 ]
e2e_check "double box drawn" pane_has "╔══════"
e2e_check "box sides and corners" pane_has "╚══════"
e2e_check "glyphs of codes 1-31 and 127" pane_has "Glyphs: ☺☻♥♦♣♠♫☼►◄↑↓→←▲▼⌂"
e2e_check "shades, blocks and signs" pane_has "░▒▓█▄▀■°∙·ßπ"
e2e_check "the last cell drawn without a scroll" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 25p | grep -qF '■'"
e2e_check "title still on row 1" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 1p | grep -qF 'Melotar screen demo'"
# DOS yellow on blue as xterm 256-colour indexes; blinking text.
e2e_check "yellow on blue title" colours_have $'\e[38;5;227m\e[48;5;19m Melotar'
e2e_check "brown is DOS brown, not yellow" colours_have $'\e[38;5;130m'
e2e_check "blinking text" colours_have $'5m'

expect_key "Up (00 48)" Up
expect_key "Down (00 50)" Down
expect_key "Left (00 4B)" Left
expect_key "Right (00 4D)" Right
expect_key "Esc (1B)" Escape
expect_key "Delete (00 53)" DC
expect_key "Home (00 47)" Home
expect_key "End (00 4F)" End
expect_key "PgUp (00 49)" PPage
expect_key "PgDn (00 51)" NPage
expect_key "F1 (00 3B)" F1
expect_key "F10 (00 44)" F10
expect_key "F12 (00 86)" F12
expect_key "Enter (0D)" Enter
expect_key "Backspace (08)" BSpace
expect_key "Tab (09)" Tab
expect_key "Shift+Tab (00 0F)" BTab
expect_key "Alt+X (00 2D)" M-x
expect_key "'z' (7A)" -l z
# Esc right after Alt: the Esc prefix must not swallow the next key.
expect_key "Esc (1B)" Escape
expect_key "'k' (6B)" -l k
expect_key "Ctrl+Left (00 73)" C-Left

# A mouse click (SGR report: press and release at column 5, row 3).
e2e_send_bytes '\033[<0;5;3M\033[<0;5;3m'
e2e_check "mouse click with its cell" e2e_wait_for "Last click: row 3 col 5 single" 5
e2e_send_bytes '\033[<0;5;3M\033[<0;5;3m'
e2e_check "second click on the cell is a double click" e2e_wait_for "Last click: row 3 col 5 double" 5

# Line input: prompt, echo, Backspace, Enter.
e2e_send -l l
e2e_check "line input prompt" e2e_wait_for "Name:" 5
e2e_send_text "abc"
e2e_check "line input echo" e2e_wait_for "Name: abc" 5
e2e_send BSpace
e2e_send_text "d"
e2e_check "backspace in line input" e2e_wait_for "Name: abd" 5
e2e_send Enter
e2e_check "line input result" e2e_wait_for "Typed: [abd]" 5

# Too small, then large enough again.
e2e_resize 60 20
e2e_check "a small terminal shows a message" e2e_wait_for "at least 80 x 24" 5
e2e_check "the message names the size" pane_has "This one is 60 x 20"
e2e_resize 80 25
e2e_check "a large enough terminal shows the page again" e2e_wait_for "Melotar screen demo" 5
e2e_check "the page is whole after the resize" pane_has "Typed: [abd]"

e2e_send -l q
e2e_wait_exit || e2e_fail "q did not end the demo"
e2e_check "normal end: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
e2e_check "normal end: message on the normal screen" pane_has "screendemo ended"
expect_restored "normal end"

# --- run-time error ----------------------------------------------------------
start_demo
e2e_send -l e
e2e_wait_exit || e2e_fail "the run-time error did not end the demo"
e2e_check "run-time error: status 1" [ "$E2E_EXIT_STATUS" = 1 ]
e2e_check "run-time error: message on the normal screen" pane_has "Run-time error 5: Illegal function call"
expect_restored "run-time error"

# --- signals -------------------------------------------------------------------
start_demo
e2e_send C-c
e2e_wait_exit || e2e_fail "Ctrl+C did not end the demo"
e2e_check "Ctrl+C: ended by SIGINT" [ "$E2E_EXIT_STATUS" = 130 ]
expect_restored "Ctrl+C"

for signal in TERM HUP; do
  start_demo
  e2e_send -l b  # a block cursor, to be put back too
  e2e_wait_for "Last key: 'b'" 5
  e2e_signal "$signal" || e2e_fail "could not signal the demo"
  e2e_wait_exit || e2e_fail "SIG$signal did not end the demo"
  expected=$((128 + $(kill -l "$signal")))
  e2e_check "SIG$signal: ended by the signal" [ "$E2E_EXIT_STATUS" = "$expected" ]
  expect_restored "SIG$signal"
done

e2e_pass
