#!/usr/bin/env bash
# Times tunemine on a large synthetic world against the shell pipeline a user
# would pick instead, and against reading the file with cat (the reading
# limit). Goals: tunemine takes at most half the pipeline's time, and its
# peak memory stays under 16 MB.
#
#   bash bench/tunemine.sh [path/to/tunemine]    (default: build/bin/tunemine)
#
# The world (about 210 MB: 110 MB of board bytes and CR-ended object lines,
# then one 100 MB "#play" line without terminator) and the output go to a
# temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
tunemine=$(realpath "${1:-build/bin/tunemine}")
[ -x "$tunemine" ] || { echo "tunemine not found at $tunemine (run make build)" >&2; exit 1; }
rounds=${ROUNDS:-3}
work=$(mktemp -d /tmp/tunemine-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
world=$work/BENCH.ZZT

python3 - "$world" <<'PY'
import random, sys
rng = random.Random(1991)
tunes = [b"tcdefgab+c", b"i-a+c-a+c-a+cq.g", b"sc#d#fg#a#+c", b"q3c3d3ehx", b"t+c-bagfedc",
         b"icegc+c-gec", b"h.c", b"s0x1x2x4x5x6x7x8x9", b"qcdefgfedc", b"ie.e.e.c"]
def board_bytes(n):
    # Run-length encoded tiles: count, element, colour; CR and LF appear
    # in them now and then, as in real boards.
    out = bytearray()
    while len(out) < n:
        out += bytes((rng.randrange(1, 60), rng.randrange(0, 54), rng.randrange(0, 256)))
    return bytes(out[:n])
def object_program():
    lines = [b"@" + bytes(rng.choice(b"abcdefgh") for _ in range(6)), b"#cycle 1", b"#end", b":touch"]
    for _ in range(rng.randrange(1, 12)):
        kind = rng.random()
        if kind < 0.45:
            lines.append(b"#play " + b"".join(rng.choice(tunes) for _ in range(rng.randrange(1, 5))))
        elif kind < 0.6:
            lines.append(b"#play " + rng.choice(tunes)[:rng.randrange(1, 6)])  # sound effect
        else:
            lines.append(rng.choice([b"You hear music.", b"#give gems 1", b"#walk n", b"/n/n/s", b"#if blocked n #send x"]))
    lines.append(b"#end")
    return b"\r".join(lines) + b"\r"
# One varied chunk of about 1 MB, written 110 times with a new board between.
chunk = bytearray()
while len(chunk) < 1 << 20:
    chunk += board_bytes(rng.randrange(200, 3000))
    chunk += object_program()
with open(sys.argv[1], "wb") as f:
    for _ in range(110):
        f.write(chunk)
        f.write(board_bytes(rng.randrange(1000, 5000)))
    f.write(b"#play ")
    piece = (b"tcdefgab" * 8192)
    for _ in range((100 << 20) // len(piece)):
        f.write(piece)
PY
size=$(stat -c %s "$world")
echo "world: $world, $((size / 1048576)) MB"

now() { date +%s.%N; }
calc() { awk "BEGIN {print $1}"; }
best() { # best of $rounds wall times of the command in "$@"
  local best=""
  for _ in $(seq "$rounds"); do
    local t0 t1 t
    t0=$(now); "$@" >/dev/null; t1=$(now)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN {exit !(t < b)}'; then best=$t; fi
  done
  echo "$best"
}
run_tunemine() { printf '%s\n%s\n%s\n\n' "$world" "$work/out.tun" "Bench" | "$tunemine"; }
run_pipeline() { tr '\r' '\n' < "$world" | grep -a -c '^#play'; }
run_cat() { cat "$world" > /dev/null; }

cat "$world" > /dev/null   # into the page cache for every contender
t_cat=$(best run_cat)
t_pipe=$(best run_pipeline)
t_tune=$(best run_tunemine)
peak_kb=$( { /usr/bin/time -f '%M' bash -c "printf '%s\n%s\n%s\n\n' '$world' '$work/out.tun' Bench | '$tunemine' >/dev/null"; } 2>&1 | tail -1)
music=$(grep -a -c -v '^;' "$work/out.tun" || true)
expected=$(tr '\r' '\n' < "$world" | LC_ALL=C grep -a -c '^#play.......')   # 5 + 1 + at least 6

printf 'cat world > /dev/null          %8.3f s\n' "$t_cat"
printf 'tr | grep -a -c ^#play         %8.3f s\n' "$t_pipe"
printf 'tunemine (piped answers)       %8.3f s\n' "$t_tune"
printf 'tunemine / pipeline            %8.3f   (goal <= 0.5)\n' "$(calc "$t_tune / $t_pipe")"
printf 'tunemine / cat                 %8.3f\n' "$(calc "$t_tune / $t_cat")"
printf 'tunemine peak memory           %8.1f MB (goal < 16)\n' "$(calc "$peak_kb / 1024")"
printf 'music lines written %s, counted independently %s\n' "$music" "$expected"
[ "$music" = "$expected" ] || { echo "music line counts differ" >&2; exit 1; }
