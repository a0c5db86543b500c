# Shared by the scripts that change a collection while jukebox plays it
# (faults_playing.sh, faults_cut.sh): the collection, starting jukebox on it,
# and the checks of whether it still plays and ends cleanly. Source it after
# harness.sh and faults_lib.sh, with JUKEBOX set.
DIR="$E2E_WORK/Music"
mkdir -p "$DIR"
TUN="$DIR/Set.tun"
# Three songs of 3,000 lines: about 90 KB, more than the player reads ahead.
fresh_collection() { faults_tun "$TUN" 3 3000 tcdefgab; }
# Three songs of 10,000 lines: each starts past what the player reads ahead.
large_collection() { faults_tun "$TUN" 3 10000 tcdefgab; }
# Three songs of 200 lines, whose progress bars stay on their row.
short_collection() { faults_tun "$TUN" 3 200 tcdefgab; }

start_jukebox() {
  e2e_start "$DIR" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "$1: tmux could not start jukebox"
  faults_jukebox_open_only_file || e2e_fail "$1: the collection did not open"
  faults_wait_line_change 1 10 || e2e_fail "$1: playback did not start"
}
# The line number stays put for a second: playback has stopped.
line_stands_still() {
  local a b
  a="$(faults_line_number)"
  sleep 1.2
  b="$(faults_line_number)"
  [ -n "$a" ] && [ "$a" = "$b" ]
}
still_running() { [ -n "$(e2e_program_pid)" ]; }
escape_ends_cleanly() {
  local name="$1"
  faults_jukebox_quit || e2e_fail "$name: Escape did not end jukebox"
  e2e_check "$name: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
  faults_check_restored "$name"
}
