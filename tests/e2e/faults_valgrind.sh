#!/bin/bash
# jukebox and notedesk under Valgrind's memcheck, driven through tmux by a
# scripted session each (browse, play, commands, naming, Load; open, play,
# test line, exit): no invalid access, no memory definitely or indirectly
# lost. Skips when valgrind or tmux is missing.
# Usage: faults_valgrind.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
JUKEBOX="$1"
NOTEDESK="$2"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
command -v valgrind >/dev/null 2>&1 || { echo "SKIP: valgrind is not installed"; exit 77; }
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

VALGRIND=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect
          --errors-for-leak-kinds=definite,indirect --track-fds=no --num-callers=30)
# Slow under memcheck: generous waits.
W=60

# clean_log NAME LOG: the log says no errors and nothing lost.
clean_log() {
  local name="$1" log="$2"
  e2e_check "$name: memcheck ran to the end" grep -q "ERROR SUMMARY:" "$log"
  e2e_check "$name: no memory errors and no leaks" grep -q "ERROR SUMMARY: 0 errors" "$log"
  if ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then sed -n '1,200p' "$log"; fi
}

MUSIC="$E2E_WORK/Music"
mkdir -p "$MUSIC"
faults_tun "$MUSIC/Set.tun" 3 4 tcdefgab
printf '; $SONG TITLE 1 First\r\n; $SONG TITLE 2 Second\r\n' >>"$MUSIC/Set.tun"

# jukebox: play, every command, name a song, Load, play again, Escape.
LOG="$E2E_WORK/jukebox.vg"
e2e_start "$MUSIC" MELOTAR_AUDIO=none -- "${VALGRIND[@]}" --log-file="$LOG" "$JUKEBOX" \
  || e2e_fail "tmux could not start jukebox under valgrind"
e2e_wait_for "1 TUNs" $W || e2e_fail "jukebox: the browser did not show"
e2e_send Down
e2e_wait_for "Set.tun: JUKEBOX file," $W || e2e_fail "jukebox: the file was not highlighted"
e2e_send Enter
e2e_wait_for "Song 1 of 3" $W || e2e_fail "jukebox: the collection did not open"
faults_jukebox_press Right "Song 2 of 3" 15 || e2e_fail "jukebox: Right"
faults_jukebox_press r "Repeat One" 15 || e2e_fail "jukebox: R"
faults_jukebox_press v "VUs - style 1" 15 || e2e_fail "jukebox: V"
for key in a p '>' '<' Down Up s p; do e2e_send "$key"; sleep 0.3; done
faults_jukebox_press n "Name this song" 15 || e2e_fail "jukebox: N"
e2e_send_text "Night"
e2e_send Enter
e2e_wait_gone "Name this song" $W || e2e_fail "jukebox: the naming prompt did not go"
faults_jukebox_press l "File Selection" 15 || e2e_fail "jukebox: Load"
e2e_wait_for "1 TUNs" $W || e2e_fail "jukebox: the browser did not list the file again"
e2e_send Down
e2e_wait_for "Set.tun: JUKEBOX file," $W || e2e_fail "jukebox: the file was not highlighted again"
e2e_send Enter
e2e_wait_for "Song 1 of 3" $W || e2e_fail "jukebox: the collection did not open again"
faults_jukebox_quit 60 || e2e_fail "jukebox: Escape did not end it under valgrind"
e2e_check "jukebox: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
clean_log "jukebox" "$LOG"

# notedesk: open, play a song, type and play a test line, exit.
LOG="$E2E_WORK/notedesk.vg"
e2e_start "$MUSIC" MELOTAR_AUDIO=none -- "${VALGRIND[@]}" --log-file="$LOG" "$NOTEDESK" \
  || e2e_fail "tmux could not start notedesk under valgrind"
e2e_wait_for "Test Music:" $W || e2e_fail "notedesk: no main form"
e2e_send M-f
e2e_wait_for "Save As..." $W || e2e_fail "notedesk: no File menu"
e2e_send -l o
e2e_wait_for "Open File..." $W || e2e_fail "notedesk: no file-open form"
e2e_wait_for "Set.tun" $W || e2e_fail "notedesk: the file was not listed"
e2e_send M-o
e2e_wait_for "1. First" $W || e2e_fail "notedesk: the collection did not load"
e2e_send Tab Tab Down Enter
e2e_wait_for "Current line: tcdefgab" $W || e2e_fail "notedesk: the song did not play"
e2e_send Tab Tab
e2e_send_text "cde"
e2e_send M-t
e2e_wait_for "Current line: cde" $W || e2e_fail "notedesk: the test line did not play"
e2e_send M-f
e2e_wait_for "Save As..." $W || e2e_fail "notedesk: no File menu at the end"
e2e_send -l x
e2e_wait_exit $W || e2e_fail "notedesk: Exit did not end it under valgrind"
e2e_check "notedesk: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
clean_log "notedesk" "$LOG"
e2e_pass
