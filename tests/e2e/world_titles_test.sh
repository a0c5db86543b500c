#!/bin/bash
# A world's songs named on extraction: `melotar extract --titles` on a shared
# world, then notedesk opens the collection and lists every song by its board
# and object at once, without naming any by hand in jukebox; jukebox shows
# the name of the song it plays.
# Usage: world_titles_test.sh PATH-TO-MELOTAR PATH-TO-NOTEDESK PATH-TO-JUKEBOX SHARED-DIR
set -u
source "$(dirname "$0")/harness.sh"
MELOTAR="$1"
NOTEDESK="$2"
JUKEBOX="$3"
WORLD="$4/worlds/TOWN.ZZT"
e2e_require_programs "$MELOTAR" "$NOTEDESK" "$JUKEBOX"
[ -f "$WORLD" ] || { echo "SKIP: no shared world at $WORLD"; exit 77; }
e2e_require_tmux

MUSIC="$E2E_WORK/Music"
mkdir -p "$MUSIC"
"$MELOTAR" extract --titles -d "$MUSIC" "$WORLD" >/dev/null || e2e_fail "extract --titles failed"
e2e_check "one title line per song" [ "$(grep -c '^; \$SONG TITLE ' "$MUSIC/TOWN.tun")" = 23 ]

pane_has() { e2e_capture | grep -qF -- "$1"; }

e2e_start "$MUSIC" "MELOTAR_AUDIO=none" -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" || e2e_fail "the main form did not show"
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open"
e2e_send -l o
e2e_wait_for "Open File..." 5 || e2e_fail "the file-open form did not show"
e2e_wait_for "TOWN.tun" 5 || e2e_fail "the collection is not offered"
e2e_send M-o
e2e_wait_for "1. Room One: Town of ZZT" 5 || e2e_fail "the songs are not listed by name"
e2e_check "song 2 by its object" pane_has "2. Armory: guardian"
e2e_check "an object without a name by its place" pane_has "5. Good Ole Micl (54,4)"

# Down through the list to its last entry.
e2e_send Tab Tab
for _ in $(seq 1 23); do e2e_send Down; done
e2e_wait_for "23. End Game II: guy" 5 || e2e_fail "the last song is not listed"

e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open again"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "Exit: status 0" [ "$E2E_EXIT_STATUS" = 0 ]

e2e_start "$MUSIC" "MELOTAR_AUDIO=none" -- "$JUKEBOX" TOWN.tun || e2e_fail "tmux could not start jukebox"
e2e_wait_for "Song Title: Room One: Town of ZZT" 15 || e2e_fail "jukebox does not show the first song's name"
e2e_send Right
e2e_wait_for "Song Title: Armory: guardian" 10 || e2e_fail "jukebox does not show the next song's name"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_pass
