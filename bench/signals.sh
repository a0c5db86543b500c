#!/usr/bin/env bash
# How soon Ctrl+C (SIGINT), SIGTERM and SIGHUP end each program in the middle
# of its work (goal: within 200 ms): notedesk playing the Test line wcccccc,
# jukebox playing a line of repeated notes, tunemine converting a large
# world. Each program runs in a tmux pane as the pane's own process; the time
# is from kill(1) until the process is gone, polled every millisecond.
#
#   bash bench/signals.sh [BIN-DIR]    (default: build/bin)   RUNS=N (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
runs=${RUNS:-3}
for program in jukebox notedesk tunemine; do
  [ -x "$bin/$program" ] || { echo "$program not found in $bin (run make build)" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
work=$(mktemp -d /tmp/signals-bench.XXXXXX)
socket="signals-bench-$$"
tmuxb() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmuxb kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

{
  printf '; Melotar File v1.0\r\n; $TITLE Bench\r\n; $GENDATE 12-20-2026\r\n; $GENTIME 23:30:00\r\n; $SONGS BEGIN\r\n; $SONG 1\r\n'
  for _ in $(seq 50); do printf 'qcccccccccccccccccccccccc\r\n'; done
  printf '; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n'
} >"$work/set.tun"
truncate -s 16G "$work/huge.zzt"

wait_for() {
  local deadline=$((SECONDS + 10))
  until tmuxb capture-pane -t bench -p | grep -qF -- "$1"; do
    [ $SECONDS -le $deadline ] || { echo "timed out waiting for: $1" >&2; exit 1; }
    sleep 0.05
  done
}

start() {
  tmuxb kill-server >/dev/null 2>&1 || true
  tmuxb new-session -d -s bench -x 80 -y 25 "cd '$work' && exec env TERM=xterm-256color MELOTAR_AUDIO=none '$bin/$1'"
}

# Brings the program named by $1 to the middle of its work.
into_work() {
  case "$1" in
    notedesk)
      start notedesk
      wait_for "Test Music:"
      tmuxb send-keys -t bench -l wcccccc
      tmuxb send-keys -t bench M-t
      wait_for "Current line: wcccccc"
      ;;
    jukebox)
      start jukebox
      wait_for "set.tun"
      tmuxb send-keys -t bench Down Enter
      wait_for "Song 1 of 1"
      ;;
    tunemine)
      start tunemine
      wait_for "Enter to cancel"
      tmuxb send-keys -t bench -l huge.zzt
      tmuxb send-keys -t bench Enter
      wait_for "extract to?"
      tmuxb send-keys -t bench -l huge.tun
      tmuxb send-keys -t bench Enter
      wait_for "world name?"
      tmuxb send-keys -t bench Enter
      wait_for "the default of 6."
      sleep 0.2
      tmuxb send-keys -t bench Enter
      wait_for "Virtual line:"
      ;;
  esac
  sleep 0.5
}

# Milliseconds from the signal until the pane's process is gone.
end_ms() {
  local pid started
  pid=$(tmuxb display-message -t bench -p '#{pane_pid}')
  started=${EPOCHREALTIME/./}
  kill -s "$1" "$pid"
  while [ -d "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
    sleep 0.001
    [ $(((${EPOCHREALTIME/./} - started) / 1000)) -lt 10000 ] || { echo "still running after 10 s" >&2; return 1; }
  done
  echo $(((${EPOCHREALTIME/./} - started) / 1000))
}

for program in notedesk jukebox tunemine; do
  for sig in INT TERM HUP; do
    times=()
    for _ in $(seq "$runs"); do
      into_work "$program"
      times+=("$(end_ms "$sig")")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
    printf '%-9s SIG%-4s ended after (ms): %s\n' "$program" "$sig" "$sorted"
  done
done
