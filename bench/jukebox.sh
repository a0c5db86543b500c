#!/usr/bin/env bash
# jukebox playing a sample for 20 seconds in tmux with MELOTAR_AUDIO=none
# (or JUKEBOX_AUDIO, as bench/sound.sh sets it for a sound server):
# the CPU time it takes as a share of one core (goal: under 3%) and the bytes
# per second it sends to the terminal (goal: under 30 KB/s), once with the
# meters inactive (style 0) and once with bars (style 1).
#
#   bash bench/jukebox.sh [path/to/jukebox]    (default: build/bin/jukebox)
#
# The terminal output is counted by script(1) between jukebox and the tmux
# pane; SECONDS=N changes the measured time.
set -euo pipefail
cd "$(dirname "$0")/.."
jukebox=$(realpath "${1:-build/bin/jukebox}")
[ -x "$jukebox" ] || { echo "jukebox not found at $jukebox (run make build)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
command -v script >/dev/null || { echo "script (util-linux) is needed" >&2; exit 1; }
measure_s=${MEASURE_SECONDS:-20}
audio=${JUKEBOX_AUDIO:-none}
work=$(mktemp -d /tmp/jukebox-bench.XXXXXX)
socket="jukebox-bench-$$"
tmuxb() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmuxb kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp samples/classics.tun "$work/"
clock_ticks=$(getconf CLK_TCK)

# CPU ticks (user + system) of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

run_style() {
  local style="$1"
  tmuxb kill-server >/dev/null 2>&1 || true
  rm -f "$work/typescript"
  tmuxb new-session -d -s bench -x 80 -y 25 \
    "cd '$work' && TERM=xterm-256color MELOTAR_AUDIO=$audio script -q -f -c '$jukebox' '$work/typescript'; sleep 1000"
  local deadline=$((SECONDS + 10))
  until tmuxb capture-pane -t bench -p | grep -qF "1 TUNs"; do
    [ $SECONDS -le $deadline ] || { echo "the browser did not show" >&2; exit 1; }
    sleep 0.1
  done
  tmuxb send-keys -t bench Down Enter
  deadline=$((SECONDS + 10))
  until tmuxb capture-pane -t bench -p | grep -qF "Song 1 of 3"; do
    [ $SECONDS -le $deadline ] || { echo "the player did not start" >&2; exit 1; }
    sleep 0.1
  done
  local v
  for ((v = 0; v < style; v++)); do tmuxb send-keys -t bench v; done
  sleep 1
  local pid
  pid=$(pgrep -n -f "^$jukebox\$" || pgrep -n -x jukebox)
  local bytes0 cpu0 t0 bytes1 cpu1 t1
  bytes0=$(stat -c %s "$work/typescript"); cpu0=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep "$measure_s"
  bytes1=$(stat -c %s "$work/typescript"); cpu1=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  # script(1) does not pass a hang-up on to jukebox, so jukebox must really
  # end here: Escape can be flushed at a line start, so press it again, and
  # end it by signal as a last resort.
  local try
  for try in 1 2 3 4 5; do
    tmuxb send-keys -t bench Escape
    sleep 1
    kill -0 "$pid" 2>/dev/null || break
  done
  kill "$pid" 2>/dev/null || true
  awk -v s="$style" -v b0="$bytes0" -v b1="$bytes1" -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" \
      -v hz="$clock_ticks" 'BEGIN {
    wall = t1 - t0
    printf "meter style %d: CPU %.2f%% of one core, %.1f KB/s to the terminal (%.1f s)\n",
           s, (c1 - c0) / hz / wall * 100, (b1 - b0) / wall / 1024, wall
  }'
}

run_style 0
run_style 1
