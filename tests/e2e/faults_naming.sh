#!/bin/bash
# jukebox naming a song where the title line cannot be written: a read-only
# collection file, and one on a full file system (a small tmpfs of the test's
# own, root only). Each time a message says why, a key goes on, playback goes
# on where it was, and the file is byte for byte as it was.
# Usage: faults_naming.sh PATH-TO-JUKEBOX
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
JUKEBOX="$1"
e2e_require_programs "$JUKEBOX"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }
trap 'faults_unmount_all; e2e_cleanup' EXIT

# name_and_expect CASE DIR MESSAGE: jukebox on DIR/Set.tun, N with a name,
# the message, a key, playback on, Escape; the file unchanged.
name_and_expect() {
  local name="$1" dir="$2" message="$3" before line
  before="$(faults_hash "$dir/Set.tun")"
  e2e_start "$dir" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "$name: tmux could not start jukebox"
  faults_jukebox_open_only_file || e2e_fail "$name: the collection did not open"
  faults_wait_line_change 1 10 || e2e_fail "$name: playback did not start"
  faults_jukebox_press n "Name this song, or press Enter to cancel:" || e2e_fail "$name: N did not ask for a name"
  e2e_send_text "Evening walk"
  e2e_send Enter
  e2e_wait_for "$message" 10 || e2e_fail "$name: no message saying why"
  e2e_check "$name: a key goes on" e2e_wait_for "Press a key to go on." 2
  line="$(faults_line_number)"
  e2e_check "$name: the music stands still under the message" \
    bash -c "sleep 0.5; [ \"\$(tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -oE 'Line: *[0-9]+' | grep -oE '[0-9]+')\" = '$line' ]"
  e2e_send Space
  e2e_wait_gone "Press a key to go on." 5 || e2e_fail "$name: the message did not go"
  e2e_check "$name: playback goes on" faults_wait_line_change "$line" 10
  e2e_check "$name: the song keeps no title" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Evening walk'"
  faults_jukebox_quit || e2e_fail "$name: Escape did not end jukebox"
  e2e_check "$name: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
  faults_check_restored "$name"
  e2e_check "$name: the file is byte for byte as it was" [ "$before" = "$(faults_hash "$dir/Set.tun")" ]
}

READONLY="$E2E_WORK/readonly"
mkdir -p "$READONLY"
faults_tun "$READONLY/Set.tun" 3 200
chmod 444 "$READONLY/Set.tun"
name_and_expect "read-only file" "$READONLY" "Not named: the file is read-only"

FULL="$E2E_WORK/full"
if faults_full_tmpfs "$FULL" 256; then
  # A file of whole pages, so that the title line needs a page of its own.
  faults_tun "$FULL/Set.tun" 3 200
  size=$(stat -c %s "$FULL/Set.tun")
  pad=$(( (4096 - (size + 2) % 4096) % 4096 ))
  printf '%*s\r\n' "$pad" '' | tr ' ' ';' >>"$FULL/Set.tun"
  [ $(( $(stat -c %s "$FULL/Set.tun") % 4096 )) = 0 ] || e2e_fail "the fixture is not a whole number of pages"
  faults_fill "$FULL"
  name_and_expect "full disk" "$FULL" "Not named: Disk full (error 61)"
else
  echo "SKIP part: a full file system of the test's own needs root (mount -t tmpfs);"
  echo "           SongLibrary's unit tests cover a write cut short by a file-size limit"
fi
e2e_pass
