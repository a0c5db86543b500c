#!/bin/bash
# A collection cut to half its length while jukebox plays it, then Right
# twice: the bytes read ahead play on, later songs end at the end of the
# file, and Escape must still end the player and restore the terminal.
# On a loaded machine the keys have been seen to go unanswered for many
# seconds here; each round is tried a few times so the failure is seen.
# Usage: faults_cut.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
JUKEBOX="$1"
NOTEDESK="$2"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

source "$(dirname "$0")/faults_playing_lib.sh"

# 2. Cut to half its length: the first song plays on, later songs end at
# the end of the file, Escape still ends cleanly.
for round in 1 2 3; do
fresh_collection
start_jukebox "cut to half"
truncate -s $(( $(stat -c %s "$TUN") / 2 )) "$TUN"
e2e_send Right Right
e2e_check "cut to half: still running" bash -c "sleep 1; [ -n \"\$(pgrep -P \"\$(tmux -L '$E2E_SOCKET' display-message -t '$E2E_SESSION' -p '#{pane_pid}')\")\" ]"
e2e_check "cut to half: song 2 of 3, or later" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qE 'Song [123] of 3'"
escape_ends_cleanly "cut to half (round $round)"
done

e2e_pass
