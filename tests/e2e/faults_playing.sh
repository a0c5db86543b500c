#!/bin/bash
# The world changes while a song plays: the collection file is truncated,
# overwritten or replaced under jukebox; SIGTERM and SIGHUP reach jukebox and
# notedesk; the terminal shrinks below 80x25 and grows back. Each time the
# result is defined (playback goes on, or a read past the end of the file
# ends jukebox with its run-time error, or the program ends the way the
# signal asks), the terminal is restored, and no file is left half-written.
# Usage: faults_playing.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
JUKEBOX="$1"
NOTEDESK="$2"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

source "$(dirname "$0")/faults_playing_lib.sh"

# 1. Truncated to nothing in the middle of song 1. The bytes already read
# ahead play on; going to a song that starts past them reads past the end of
# the file, which ends jukebox with its run-time error. Started again, the
# browser shows the file empty, and loading it finds no songs and says so.
large_collection
start_jukebox "truncated"
: >"$TUN"
e2e_send Right
e2e_wait_exit 15 || e2e_fail "truncated: going to song 2 past the end of the file did not end jukebox"
e2e_check "truncated: status 1" [ "$E2E_EXIT_STATUS" = 1 ]
e2e_check "truncated: the message names the error and the file" \
  e2e_wait_for "JUKEBOX stopped: Input past end of file (error 62) in Set.tun" 2
faults_check_restored "truncated, Right"
e2e_start "$DIR" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "truncated: tmux could not start jukebox again"
e2e_wait_for "1 TUNs" 10 || e2e_fail "truncated: the browser did not list the file"
e2e_send Down
e2e_wait_for "Set.tun: JUKEBOX file, 0 bytes." 5 || e2e_fail "truncated: the info row did not show 0 bytes"
e2e_send Enter
e2e_check "truncated: the browser stays and names the empty file" e2e_wait_for "Set.tun holds no songs" 10
faults_jukebox_quit || e2e_fail "truncated: Escape did not end jukebox after the empty collection"
e2e_check "truncated: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
faults_check_restored "truncated"

# 3. Overwritten in place with random bytes: whatever is read is played or
# skipped; no crash, Escape ends cleanly.
fresh_collection
start_jukebox "overwritten"
head -c "$(stat -c %s "$TUN")" /dev/urandom | tr -d '\000' >"$TUN.new"
cat "$TUN.new" >"$TUN"
rm -f "$TUN.new"
e2e_send Right Right Left
e2e_check "overwritten: still running" bash -c "sleep 1.5; [ -n \"\$(pgrep -P \"\$(tmux -L '$E2E_SOCKET' display-message -t '$E2E_SESSION' -p '#{pane_pid}')\")\" ]"
escape_ends_cleanly "overwritten"

# 4. Replaced by another file under the same name: the open file plays on.
fresh_collection
start_jukebox "replaced"
faults_tun "$DIR/other.tmp" 1 2 cdc
mv "$DIR/other.tmp" "$TUN"
line="$(faults_line_number)"
e2e_check "replaced: playback goes on" faults_wait_line_change "$line" 10
e2e_check "replaced: still song 1 of 3" e2e_wait_for "Song 1 of 3" 2
escape_ends_cleanly "replaced"

# 5. Below 80x24 and back while playing: the size message, then the player.
short_collection
start_jukebox "resized"
e2e_resize 70 20
e2e_check "resized: the size message" e2e_wait_for "This program needs a terminal of at least 80 x 24." 5
e2e_check "resized: it names the size" e2e_wait_for "This one is 70 x 20: please make it larger." 5
e2e_check "resized: it names the way out" e2e_wait_for "Ctrl+C quits." 5
e2e_resize 80 23
e2e_check "resized: two rows short still gets the message" e2e_wait_for "This one is 80 x 23" 5
e2e_resize 30 10
e2e_check "resized: a very small terminal wraps the message" e2e_wait_for "least 80 x 24." 5
e2e_resize 80 25
e2e_check "resized: the player is back" e2e_wait_for "Melotar Player v2.2" 5
e2e_check "resized: the whole screen is back" e2e_wait_for "Play  Stop  pAuse  Load" 5
line="$(faults_line_number)"
e2e_check "resized: playback went on" faults_wait_line_change "$line" 10
escape_ends_cleanly "resized"

# 6. Signals to jukebox in the middle of a song, and during the naming
# prompt with a name half typed: the program ends as the signal asks, the
# terminal is restored, the collection is byte for byte as it was.
for sig in TERM HUP; do
  short_collection
  before="$(faults_hash "$TUN")"
  start_jukebox "jukebox SIG$sig"
  e2e_signal "$sig" || e2e_fail "jukebox SIG$sig: could not send the signal"
  e2e_wait_exit 10 || e2e_fail "jukebox SIG$sig: the signal did not end jukebox"
  code=$((128 + $(kill -l "$sig")))
  e2e_check "jukebox SIG$sig: ended by the signal (status $code, was $E2E_EXIT_STATUS)" [ "$E2E_EXIT_STATUS" = "$code" ]
  faults_check_restored "jukebox SIG$sig"
  e2e_check "jukebox SIG$sig: the collection is unchanged" [ "$before" = "$(faults_hash "$TUN")" ]

  start_jukebox "jukebox SIG$sig naming"
  faults_jukebox_press n "Name this song" || e2e_fail "jukebox SIG$sig naming: no prompt"
  e2e_send_text "Half a na"
  e2e_wait_for ": Half a na" 5 || e2e_fail "jukebox SIG$sig naming: the name was not echoed"
  e2e_signal "$sig" || e2e_fail "jukebox SIG$sig naming: could not send the signal"
  e2e_wait_exit 10 || e2e_fail "jukebox SIG$sig naming: the signal did not end jukebox"
  e2e_check "jukebox SIG$sig naming: ended by the signal" [ "$E2E_EXIT_STATUS" = "$code" ]
  faults_check_restored "jukebox SIG$sig naming"
  e2e_check "jukebox SIG$sig naming: the collection is unchanged" [ "$before" = "$(faults_hash "$TUN")" ]
done

# 7. Signals to notedesk while it plays a song.
NOTES="$E2E_WORK/Notes"
mkdir -p "$NOTES"
faults_tun "$NOTES/Long.tun" 2 400 tcdefgab
printf '; $SONG TITLE 1 First\r\n; $SONG TITLE 2 Second\r\n' >>"$NOTES/Long.tun"
for sig in TERM HUP; do
  before="$(faults_hash "$NOTES/Long.tun")"
  e2e_start "$NOTES" MELOTAR_AUDIO=none -- "$NOTEDESK" || e2e_fail "notedesk SIG$sig: tmux could not start notedesk"
  e2e_wait_for "Test Music:" 15 || e2e_fail "notedesk SIG$sig: no main form"
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "notedesk SIG$sig: no File menu"
  e2e_send -l o
  e2e_wait_for "Open File..." 5 || e2e_fail "notedesk SIG$sig: no file-open form"
  e2e_send M-o
  e2e_wait_for "1. First" 10 || e2e_fail "notedesk SIG$sig: the collection did not load"
  e2e_send Tab Tab Down Enter
  e2e_wait_for "Current line: tcdefgab" 10 || e2e_fail "notedesk SIG$sig: the song did not play"
  e2e_signal "$sig" || e2e_fail "notedesk SIG$sig: could not send the signal"
  e2e_wait_exit 10 || e2e_fail "notedesk SIG$sig: the signal did not end notedesk"
  code=$((128 + $(kill -l "$sig")))
  e2e_check "notedesk SIG$sig: ended by the signal (status $code, was $E2E_EXIT_STATUS)" [ "$E2E_EXIT_STATUS" = "$code" ]
  faults_check_restored "notedesk SIG$sig"
  e2e_check "notedesk SIG$sig: the collection is unchanged" [ "$before" = "$(faults_hash "$NOTES/Long.tun")" ]
  e2e_check "notedesk SIG$sig: no hand-off file left" [ ! -e "$NOTES/lala.tmp" ]
done
e2e_pass
