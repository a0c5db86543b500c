#!/usr/bin/env bash
# How soon Ctrl+C (SIGINT), SIGTERM and SIGHUP end each program in the middle
# of its work (goal: within 200 ms): notedesk playing the Test line wcccccc,
# jukebox playing a line of repeated notes, tunemine converting a large
# world, and notedesk and `melotar info` half a second into reading a ZIP of
# 60,000 worlds (about 4 s to read whole). Each program runs in a tmux pane
# as the pane's own process; the time is from kill(1) until the process is
# gone, polled every millisecond.
#
#   bash bench/signals.sh [BIN-DIR]    (default: build/bin)   RUNS=N (default 3)
#   PROGRAMS="notedesk-zip melotar-zip" (default: all the cases above)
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
python3 - "$(pwd)/tests/world" "$work/many.zip" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import crafted_zips as cz
def board(title, program):
    body = bytes([len(title)]) + title + bytes(50 - len(title)) + bytes([250, 0, 0]) * 6 + bytes(86)
    body += struct.pack("<h", 1)
    for x, y, text in ((30, 12, b""), (10, 5, program)):
        body += bytes([x, y]) + bytes(21) + struct.pack("<h", len(text)) + bytes(8) + text
    return struct.pack("<H", len(body)) + body
head = struct.pack("<hh", -1, 0) + bytes(25) + bytes([5]) + b"SMALL"
small = head + bytes(512 - len(head)) + board(b"Hall", b"@organ\r" + b"#play cdefgab\r" * 500)
cz.write_zip(sys.argv[2], [cz.Member("W%06d.ZZT" % i, small) for i in range(60000)])
PY

wait_for() {
  local deadline=$((SECONDS + 10))
  until tmuxb capture-pane -t bench -p | grep -qF -- "$1"; do
    [ $SECONDS -le $deadline ] || { echo "timed out waiting for: $1" >&2; exit 1; }
    sleep 0.05
  done
}

start() {
  tmuxb kill-server >/dev/null 2>&1 || true
  tmuxb new-session -d -s bench -x 80 -y 25 "cd '$work' && exec env TERM=xterm-256color MELOTAR_AUDIO=none '$bin/$1' ${2:-}"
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
    notedesk-zip) start notedesk many.zip ;;
    melotar-zip) start melotar "info many.zip" ;;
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

for program in ${PROGRAMS:-notedesk jukebox tunemine notedesk-zip melotar-zip}; do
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
