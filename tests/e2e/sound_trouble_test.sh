#!/bin/bash
# Sound trouble on screen: with the audio device failing to open (SDL given
# a driver that does not exist), jukebox says so at once on the row the level
# shows on, and notedesk under its list; both still say it after they end.
# Usage: sound_trouble_test.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK SAMPLES-DIR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
NOTEDESK="$2"
SAMPLES="$3"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
e2e_require_tmux
MUSIC="$E2E_WORK/music"
mkdir -p "$MUSIC"
cp "$SAMPLES/ballads.tun" "$MUSIC/ballads.tun"
pane_has() { e2e_capture | grep -qF -- "$1"; }
FAILING=("MELOTAR_AUDIO=auto" "SDL_AUDIODRIVER=no-such-driver")

e2e_start "$MUSIC" "${FAILING[@]}" -- "$JUKEBOX" ballads.tun || e2e_fail "tmux could not start jukebox"
e2e_wait_for "Song 1 of" 15 || e2e_fail "jukebox does not play"
e2e_check "jukebox says at once that there is no sound" e2e_wait_for "No sound device" 5
e2e_send +
e2e_check "the level shows over it for a moment" e2e_wait_for "Volume" 5
e2e_check "then the trouble again" e2e_wait_for "No sound device" 10
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_check "and after the end" e2e_wait_for "jukebox: no sound device could be opened" 5

e2e_start "$MUSIC" "${FAILING[@]}" -- "$NOTEDESK" ballads.tun || e2e_fail "tmux could not start notedesk"
e2e_check "notedesk says it under its list" e2e_wait_for "No sound device" 10
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "and after the end" e2e_wait_for "notedesk: no sound device could be opened" 5

e2e_start "$MUSIC" "MELOTAR_AUDIO=none" -- "$JUKEBOX" ballads.tun || e2e_fail "tmux could not start jukebox"
e2e_wait_for "Song 1 of" 15 || e2e_fail "jukebox does not play"
no_trouble() { sleep 1 && ! pane_has "No sound"; }
e2e_check "sound turned off on purpose is no trouble" no_trouble
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_pass
