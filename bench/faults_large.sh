#!/usr/bin/env bash
# Very large inputs, measured rather than asserted:
#  1. jukebox loading a collection of 500 songs of 10,000 lines (about 80 MB):
#     seconds from choosing it in the browser to "Song 1 of 500", and the
#     player's peak memory (VmHWM) after the load.
#  2. tunemine on a world made of one virtual line: "#play " and then 64 MB
#     (goal: peak memory under 16 MB) and 1 GB (memory must stay the same) of
#     music symbols without a line end; time and peak memory from
#     /usr/bin/time -v.
#
#   bash bench/faults_large.sh [build-dir]    (default: build)
#   BIG_WORLD_MB=1024 SONG_LINES=10000 change the sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
jukebox=$build/bin/jukebox
tunemine=$build/bin/tunemine
[ -x "$jukebox" ] && [ -x "$tunemine" ] || { echo "jukebox and tunemine are needed in $build/bin (run make build)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time (GNU time) is needed" >&2; exit 1; }
song_lines=${SONG_LINES:-10000}
big_mb=${BIG_WORLD_MB:-1024}
work=$(mktemp -d /tmp/faults-bench.XXXXXX)
socket="faults-bench-$$"
tmuxb() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmuxb kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# --- 1. jukebox and 500 songs of 10,000 lines --------------------------------
mkdir -p "$work/music"
python3 - "$work/music/Huge.tun" "$song_lines" <<'PY'
import sys
path, lines = sys.argv[1], int(sys.argv[2])
tunes = [b"tcdefgab+c", b"i-a+c-a+c-a+cq.g", b"sc#d#fg#a#+c", b"q3c3d3ehx", b"t+c-bagfedc"]
with open(path, "wb") as out:
    out.write(b"; Melotar File v1.0\r\n; $TITLE Huge\r\n; $GENDATE 12-20-2026\r\n; $GENTIME 23:30:00\r\n; $SONGS BEGIN\r\n")
    for n in range(1, 501):
        out.write(b"; $SONG %d\r\n" % n)
        out.write(b"".join(tunes[(n + k) % len(tunes)] + b"\r\n" for k in range(lines)))
        out.write(b"; $SONG ENDS\r\n")
    out.write(b"; $SONGS END\r\n; $EOF\r\n")
PY
size_mb=$(( $(stat -c %s "$work/music/Huge.tun") / 1048576 ))
tmuxb new-session -d -s b -x 80 -y 25 "cd '$work/music' && MELOTAR_AUDIO=none TERM=xterm-256color '$jukebox'; sleep 100000"
wait_text() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -le $deadline ]; do
    tmuxb capture-pane -t b -p | grep -qF -- "$1" && return 0
    sleep 0.02
  done
  echo "timed out waiting for: $1" >&2
  return 1
}
wait_text "1 TUNs" 20
tmuxb send-keys -t b Down
wait_text "Huge.tun: JUKEBOX file," 10
start=$(date +%s.%N)
tmuxb send-keys -t b Enter
wait_text "Song 1 of 500" 600
end=$(date +%s.%N)
pid=$(pgrep -n -x jukebox -P "$(tmuxb display-message -t b -p '#{pane_pid}')" || pgrep -n -f "$jukebox")
hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
printf 'jukebox: 500 songs x %d lines (%d MB) loaded in %.2f s; peak memory %d KB\n' \
  "$song_lines" "$size_mb" "$(echo "$end - $start" | bc)" "$hwm"
tmuxb send-keys -t b Escape
sleep 0.5
tmuxb kill-server >/dev/null 2>&1 || true
rm -f "$work/music/Huge.tun"

# --- 2. tunemine and one virtual line of 64 MB and of 1 GB -------------------
one_line_world() {
  # "#play " and then MB megabytes of symbols, no CR: one virtual line.
  python3 - "$1" "$2" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
block = (b"tcdefgab+c-d" * 100000)[:1 << 20]
with open(path, "wb") as out:
    out.write(b"\x00ZZT\r#play ")
    for _ in range(mb):
        out.write(block)
PY
}
run_tunemine() {
  local mb="$1" world="$work/one-line.zzt" stats="$work/time.txt"
  one_line_world "$world" "$mb"
  (cd "$work" && printf 'one-line.zzt\nout.tun\nBig\n\n' | /usr/bin/time -v "$tunemine" >/dev/null 2>"$stats")
  local rss seconds
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$stats")
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$stats")
  local goal=""
  [ "$mb" -le 64 ] && goal=$([ "$rss" -lt 16384 ] && echo " (goal under 16 MB: met)" || echo " (goal under 16 MB: MISSED)")
  printf 'tunemine: one virtual line of %d MB in %s (m:ss), peak memory %d KB%s, output %d MB\n' \
    "$mb" "$seconds" "$rss" "$goal" $(( $(stat -c %s "$work/out.tun") / 1048576 ))
  rm -f "$world" "$work/out.tun"
}
run_tunemine 64
run_tunemine "$big_mb"
