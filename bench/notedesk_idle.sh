#!/usr/bin/env bash
# notedesk idle with a collection title of 100 MB loaded (the clock redraws
# the screen once a second): the share of one core it uses over 10 seconds,
# from the process's user and system time in /proc.
#   bash bench/notedesk_idle.sh [path-to-notedesk]    TITLE_MB=100 IDLE_SECONDS=10
set -euo pipefail
notedesk=$(realpath "${1:-build/bin/notedesk}")
[ -x "$notedesk" ] || { echo "no notedesk at $notedesk" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
title_mb=${TITLE_MB:-100}
idle=${IDLE_SECONDS:-10}
work=$(mktemp -d /tmp/notedesk-idle.XXXXXX)
socket="notedesk-idle-$$"
tmuxb() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmuxb kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
python3 - "$work/big.tun" "$title_mb" <<'PY'
import sys
with open(sys.argv[1], "wb") as out:
    out.write(b"; $TITLE " + b"t" * (int(sys.argv[2]) * 1024 * 1024) + b"\r\n; $SONG TITLE 1 One\r\n")
PY
wait_text() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le $deadline ]; do
    tmuxb capture-pane -t b -p | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "timed out waiting for: $1" >&2
  return 1
}
tmuxb new-session -d -s b -x 80 -y 25 "cd '$work' && MELOTAR_AUDIO=none TERM=xterm-256color '$notedesk'; sleep 100000"
wait_text "Test Music:" 20
tmuxb send-keys -t b M-f
wait_text "Save As..." 5
tmuxb send-keys -t b -l o
wait_text "Open File..." 5
tmuxb send-keys -t b M-o
wait_text "1. One" 60
pid=$(pgrep -n -x notedesk -P "$(tmuxb display-message -t b -p '#{pane_pid}')")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$idle"
after=$(ticks)
echo "notedesk idle with a ${title_mb} MB title: $(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle" 'BEGIN { printf "%.1f", 100 * t / hz / s }')% of one core over ${idle} s"
