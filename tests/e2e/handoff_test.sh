#!/bin/bash
# notedesk's hand-off file in the real program: in a folder this user cannot
# write, File > Open still opens and plays a collection (the hand-off file
# goes to $XDG_RUNTIME_DIR and is gone afterwards); a FIFO named lala.tmp is
# left alone with a message, and notedesk does not hang on it. As root the
# read-only part runs as an unprivileged user, since permission bits do not
# stop root.
# Usage: handoff_test.sh PATH-TO-NOTEDESK FIXTURE-DIR
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
NOTEDESK="$1"
FIXTURES="$2"
e2e_require_tmux
pane_has() { e2e_capture | grep -qF -- "$1"; }
open_form() {
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || return 1
  e2e_send -l o
  e2e_wait_for "Open File..." 5
}
quit() {
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "$1: the File menu did not open"
  e2e_send -l x
  e2e_wait_exit 10 || e2e_fail "$1: Exit did not end notedesk"
  e2e_check "$1: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
}

chmod 755 "$E2E_WORK"
trap 'chmod -R u+rwx "$E2E_WORK" 2>/dev/null; e2e_cleanup' EXIT

# --- a folder that cannot be written ---------------------------------------
if PREFIX="$(faults_unprivileged_prefix)"; then
  # shellcheck disable=SC2206
  RUN=($PREFIX)
  SHELF="$E2E_WORK/Shelf"
  RUNTIME="$E2E_WORK/runtime"
  mkdir -p "$SHELF" "$RUNTIME"
  cp "$FIXTURES/titled.tun" "$SHELF/Town.tun"
  chmod 555 "$SHELF"
  chmod 777 "$RUNTIME"
  e2e_start "$SHELF" MELOTAR_AUDIO=none "XDG_RUNTIME_DIR=$RUNTIME" -- "${RUN[@]}" "$NOTEDESK" ||
    e2e_fail "tmux could not start notedesk"
  e2e_wait_for "Test Music:" 15 || e2e_fail "read-only: the main form did not show"
  open_form || e2e_fail "read-only: the file-open form did not show"
  e2e_wait_for "Town.tun" 5 || e2e_fail "read-only: the file is not listed"
  e2e_send M-o
  e2e_wait_for "1. Town theme" 10 || e2e_fail "read-only: Ok did not open the collection"
  e2e_check "read-only: no message" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Error in program!'"
  e2e_send Tab Tab Down Enter
  e2e_check "read-only: the song plays" e2e_wait_for "Current line: tcdefg" 10
  e2e_check "read-only: nothing written in the folder" [ -z "$(ls -A "$SHELF" | grep -v '^Town.tun$')" ]
  e2e_check "read-only: the runtime folder is empty again" [ -z "$(ls -A "$RUNTIME")" ]
  quit "read-only"
else
  echo "SKIP part: running as root without setpriv, so a folder cannot be made unwritable; that part is left out"
fi

# --- a FIFO named lala.tmp -------------------------------------------------
PIPES="$E2E_WORK/Pipes"
mkdir -p "$PIPES"
cp "$FIXTURES/titled.tun" "$PIPES/Town.tun"
mkfifo "$PIPES/lala.tmp"
e2e_start "$PIPES" MELOTAR_AUDIO=none -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" 15 || e2e_fail "FIFO: the main form did not show"
open_form || e2e_fail "FIFO: the file-open form did not show"
e2e_send M-o
e2e_check "FIFO: Ok says why nothing opened" e2e_wait_for "is a FIFO, not a file" 5
e2e_send Enter
e2e_wait_gone "is a FIFO" 5 || e2e_fail "FIFO: the message did not close"
open_form || e2e_fail "FIFO: the file-open form did not show again (a hang?)"
e2e_send Escape
e2e_wait_gone "Open File..." 5 || e2e_fail "FIFO: Cancel did not close the form (a hang?)"
e2e_check "FIFO: nothing was loaded" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Town theme'"
quit "FIFO"
e2e_check "FIFO: the FIFO is still there" [ -p "$PIPES/lala.tmp" ]
e2e_pass
