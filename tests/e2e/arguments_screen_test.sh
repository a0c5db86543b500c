#!/bin/bash
# The start arguments of the full-screen programs, in tmux: `jukebox DIR`
# lists DIR and comes back to it on Load; `jukebox FILE.TUN` plays at once and
# Load shows the directory it was started in; `notedesk FILE.TUN` loads the
# collection as the Open form would, and a missing one says so.
# Usage: arguments_screen_test.sh JUKEBOX NOTEDESK SOURCE-DIR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
NOTEDESK="$2"
SOURCE="$3"
e2e_require_tmux

START="$E2E_WORK/start"
mkdir -p "$START/Music"
cp "$SOURCE/samples/classics.tun" "$START/Music/Set.TUN"
cp "$SOURCE/tests/notedesk/fixtures/titled.tun" "$START/Titled.tun"
row_has() { e2e_row "$1" | grep -qF -- "$2"; }
pane_has() { e2e_capture | grep -qF -- "$1"; }

# jukebox DIR: the browser lists DIR, and Load lists it again.
e2e_start "$START" MELOTAR_AUDIO=none -- "$JUKEBOX" Music || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" || e2e_fail "DIR: the browser did not show"
e2e_wait_for "1 TUNs" 5 || e2e_fail "DIR: the TUN count of DIR did not show"
e2e_check "DIR: its file is listed" row_has 6 "Set.TUN"
e2e_send Down Enter
e2e_wait_for "Title: Public-domain classics" 10 || e2e_fail "DIR: the chosen file did not play"
e2e_send l
e2e_wait_for "File Selection" 10 || e2e_fail "DIR: Load did not show the browser"
e2e_wait_for "1 TUNs" 5 || e2e_fail "DIR: Load did not list DIR again"
e2e_check "DIR: Load lists DIR's file" row_has 6 "Set.TUN"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "DIR: Escape in the browser did not end jukebox"
e2e_check "DIR: no file chosen, status 0" [ "$E2E_EXIT_STATUS" = 0 ]
e2e_check "DIR: the farewell" pane_has "You must select a file. (error 1)"

# jukebox FILE.TUN: played at once; Load lists the directory jukebox started in.
e2e_start "$START" MELOTAR_AUDIO=none -- "$JUKEBOX" Music/Set.TUN || e2e_fail "tmux could not start jukebox"
e2e_wait_for "Title: Public-domain classics" 10 || e2e_fail "FILE: the collection did not play at once"
e2e_wait_for "Song 1 of 3" 5 || e2e_fail "FILE: the song row did not show"
e2e_check "FILE: no browser was shown" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'File Selection'"
e2e_check "FILE: song 1 plays" e2e_wait_for "Line: 1" 5
e2e_send l
e2e_wait_for "File Selection" 10 || e2e_fail "FILE: Load did not show the browser"
e2e_wait_for "1 TUNs" 5 || e2e_fail "FILE: Load did not list the start directory"
e2e_check "FILE: the start directory's sub-directory" row_has 6 "Music"
e2e_check "FILE: the start directory's file" row_has 7 "Titled.tun"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "FILE: Escape did not end jukebox"
e2e_check "FILE: status 0" [ "$E2E_EXIT_STATUS" = 0 ]

# notedesk FILE.TUN: loaded as if chosen in the Open form, and it plays.
e2e_start "$START" MELOTAR_AUDIO=none -- "$NOTEDESK" Titled.tun || e2e_fail "tmux could not start notedesk"
e2e_wait_for "1. Town theme" 10 || e2e_fail "notedesk FILE: the collection did not load"
e2e_check "notedesk FILE: the collection title" pane_has "Title: Town"
e2e_check "notedesk FILE: every titled song" pane_has "3. Night"
e2e_check "notedesk FILE: no hand-off file" [ ! -e "$START/lala.tmp" ]
e2e_send Tab Tab Down Enter
e2e_wait_for "Current line: tcdefg" 10 || e2e_fail "notedesk FILE: the song did not play"
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "notedesk FILE: the File menu did not open"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "notedesk FILE: Exit did not end it"
e2e_check "notedesk FILE: status 0" [ "$E2E_EXIT_STATUS" = 0 ]

# A collection that cannot be loaded gives the loader's own message.
e2e_start "$START" MELOTAR_AUDIO=none -- "$NOTEDESK" Music/None.tun || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Error in program!" 10 || e2e_fail "notedesk missing FILE: no message"
e2e_send Enter
e2e_wait_gone "Error in program!" 5 || e2e_fail "notedesk missing FILE: the message did not close"
e2e_check "notedesk missing FILE: the main form stays" pane_has "Test Music:"
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "notedesk missing FILE: the File menu did not open"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "notedesk missing FILE: Exit did not end it"
e2e_pass
