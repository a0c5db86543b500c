#!/bin/bash
# The forms engine on a real terminal: a menu opened with Alt, a button
# pressed by its access letter and by a mouse click, a list entry
# double-clicked, timer ticks from the real clock, Exit from the menu.
# Usage: formsdemo_test.sh PATH-TO-FORMSDEMO
set -u
source "$(dirname "$0")/harness.sh"
DEMO="$(realpath "$1")"
e2e_require_programs "$DEMO"
e2e_require_tmux

pane_has() { e2e_capture | grep -qF -- "$1"; }

# Screen cells (1-based) of the demo form at top 2, left 10: the client area
# starts at row 5, column 12 (below the title and the menu bar).
STATUS_ROW=5
BUTTON_ROW=8; BUTTON_COL=15     # middle row of cmdPress
BANANA_ROW=13; BANANA_COL=15    # second entry of lstItems

click() {  # SGR mouse report: press and release of the left button
  e2e_send_bytes "\\033[<0;$2;$1M\\033[<0;$2;$1m"
}

e2e_start "$E2E_WORK" -- "$DEMO" || e2e_fail "tmux could not start the demo"
e2e_wait_for "Forms demo" || e2e_fail "the demo did not draw its form"
e2e_check "status label" e2e_wait_for "Ready" 5
e2e_check "menu bar" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 4p | grep -qF ' File '"
e2e_check "screen fill outside the form" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 25p | grep -qF '░░░░░░░░'"
e2e_check "timer ticks on the real clock" e2e_wait_for "Ticks 3" 10

# Alt+F opens the File menu; H chooses Hello.
e2e_send M-f
e2e_check "Alt+F drops the File menu down" e2e_wait_for "Exit" 5
e2e_send -l h
e2e_check "menu entry chosen by its letter" e2e_wait_for "Hello from the menu" 5
e2e_check "the menu closed" e2e_wait_gone "Exit" 5

e2e_send Tab   # focus away from the button: Alt+P must still find it
e2e_send M-p
e2e_check "Alt+P presses the button" e2e_wait_for "Pressed 1" 5

# F10, Down, Enter: the first entry again, by the arrows.
e2e_send F10 Down Enter
e2e_check "F10 and the arrows choose a menu entry" e2e_wait_for "Hello from the menu" 5

click "$BUTTON_ROW" "$BUTTON_COL"
e2e_check "a mouse click presses the button" e2e_wait_for "Pressed 2" 5

click "$BANANA_ROW" "$BANANA_COL"
click "$BANANA_ROW" "$BANANA_COL"
e2e_check "a double click on a list entry" e2e_wait_for "Chosen Banana" 5

# Keyboard in the list: Down to Cherry, Enter double-clicks it.
e2e_send Down Enter
e2e_check "Enter on a list entry" e2e_wait_for "Chosen Cherry" 5

e2e_send M-f
e2e_wait_for "Exit" 5 || e2e_fail "the File menu did not open again"
e2e_send -l x
e2e_wait_exit || e2e_fail "Exit did not end the demo"
e2e_check "status 0" [ "$E2E_EXIT_STATUS" = 0 ]
e2e_check "message on the normal screen" pane_has "formsdemo ended"
e2e_pass
