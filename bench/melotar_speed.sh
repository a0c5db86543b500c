#!/usr/bin/env bash
# melotar's speed where a user waits, each figure a ratio against its
# yardstick, all in one run:
#  1. `info` (jukebox's timing) against `info --engine zzt` (the game's count,
#     a plain parse) on one 5 MB line, a 100 MB collection and a file of
#     3 million lines in 300 songs; the goal is at most 3x.
#  2. One long song (about 30 minutes) rendered to WAV against dd writing
#     the same number of bytes to the same folder; the goal is at most 6x.
#  3. `render` of 400 songs into one file, WAV and FLAC, against dd writing
#     as many bytes (the songs render one after another on one thread), with
#     the peak memory (goal: under 64 MB); and `render --split -j N` against
#     `-j 1`, where the files are independent (goal for FLAC, whose encoding
#     is the work: at most 1.5/N + 0.05; WAV soon meets the kernel's copy into
#     the page cache, as part 2's dd shows), with a check that every N wrote
#     the same files.
# Each time is the best of RUNS runs (default 3): the machine may be busy.
#
#   bash bench/melotar_speed.sh [bin dir]    (default: build/bin; a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
melotar=$(realpath "${1:-build/bin}")/melotar
[ -x "$melotar" ] || { echo "not found: $melotar (run make build)" >&2; exit 1; }
runs=${RUNS:-3}
work=$(mktemp -d /tmp/melotar-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Fixtures from the music lines of the sample collections, so the notes are
# a real collection's mix of lengths, rests, drums and octaves.
python3 - "$work" samples/*.tun <<'PY'
import sys
work, files = sys.argv[1], sys.argv[2:]
lines = []
for name in files:
    for line in open(name, encoding='latin1'):
        line = line.rstrip('\r\n')
        if line and not line.startswith(';'):
            lines.append(line)
def take(i):
    return lines[i % len(lines)]
# One song of a single 5 MB line.
body, i = [], 0
size = 0
while size < 5_000_000:
    body.append(take(i)); size += len(take(i)); i += 1
open(f'{work}/line5mb.tun', 'w', encoding='latin1').write('; $SONG 1\r\n' + ''.join(body) + '\r\n; $SONG ENDS\r\n')
# 100 MB in 500 songs.
out, size, song = ['; $SONG 1\r\n'], 0, 1
per_song = 100_000_000 // 500
song_size = 0
while size < 100_000_000:
    line = take(i) + '\r\n'; i += 1
    out.append(line); size += len(line); song_size += len(line)
    if song_size >= per_song and song < 500:
        song += 1; song_size = 0
        out.append('; $SONG ENDS\r\n; $SONG %d\r\n' % song)
out.append('; $SONG ENDS\r\n')
open(f'{work}/collection100mb.tun', 'w', encoding='latin1').write(''.join(out))
# 3 million lines in 300 songs.
with open(f'{work}/lines3m.tun', 'w', encoding='latin1') as f:
    for s in range(1, 301):
        f.write('; $SONG %d\r\n' % s)
        f.write(''.join(take(s + k) + '\r\n' for k in range(10000)))
        f.write('; $SONG ENDS\r\n')
# One song of about 30 minutes, and 400 songs of a few lines each.
with open(f'{work}/long_song.tun', 'w', encoding='latin1') as f:
    f.write('; $SONG 1\r\n' + ''.join(take(k) + '\r\n' for k in range(400)) + '; $SONG ENDS\r\n')
with open(f'{work}/songs400.tun', 'w', encoding='latin1') as f:
    for s in range(1, 401):
        f.write('; $SONG %d\r\n' % s + ''.join(take(s * 7 + k) + '\r\n' for k in range(2)) + '; $SONG ENDS\r\n')
PY

# best_of CMD...: the least wall time of $runs runs, in seconds.
best_of() {
  local best=""
  for ((r = 0; r < runs; r++)); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}
# peak_kb CMD...: the peak resident memory of one run, in KB.
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ratio() { echo "scale=3; $1 / $2" | bc -l; }

echo "== info: jukebox's timing against the game's count (goal: at most 3x)"
for fixture in line5mb collection100mb lines3m; do
  file=$work/$fixture.tun
  ours=$(best_of "$melotar" info -q "$file")
  zzt=$(best_of "$melotar" info -q --engine zzt "$file")
  printf 'info %-16s %6.1f MB: %.3f s, --engine zzt %.3f s, ratio %sx; %s s per GB\n' "$fixture" \
    "$(echo "$(stat -c %s "$file") / 1000000" | bc -l)" "$ours" "$zzt" "$(ratio "$ours" "$zzt")" \
    "$(echo "scale=1; $ours * 1000000000 / $(stat -c %s "$file")" | bc -l)"
done

echo "== render: one long song to WAV against dd of the same bytes (goal: at most 6x)"
wav=$work/long.wav
render=$(best_of "$melotar" render -q --force "$work/long_song.tun" -o "$wav")
bytes=$(stat -c %s "$wav")
seconds=$(python3 -c "import sys; print(round(($bytes - 80) / 2 / 48000))")
dd_time=$(best_of dd if=/dev/zero of="$work/dd.bin" bs=1M count=$((bytes / 1048576)) status=none)
printf 'render %d s of sound (%d bytes): %.3f s, dd %.3f s, ratio %sx\n' "$seconds" "$bytes" "$render" "$dd_time" \
  "$(ratio "$render" "$dd_time")"
rm -f "$wav" "$work/dd.bin"

echo "== render: 400 songs into one file against dd of the same bytes; memory under 64 MB"
for type in wav flac; do
  took=$(best_of "$melotar" render -q --force "$work/songs400.tun" -o "$work/one.$type")
  bytes=$(stat -c %s "$work/one.$type")
  copy=$(best_of sh -c "rm -f '$work/dd.bin'; dd if=/dev/zero of='$work/dd.bin' bs=1M count=$(((bytes + 1048575) / 1048576)) status=none")
  printf '%s: %.3f s for %d bytes, dd %.3f s, ratio %sx, peak %s KB\n' "$type" "$took" "$bytes" "$copy" \
    "$(ratio "$took" "$copy")" "$(peak_kb "$melotar" render -q --force "$work/songs400.tun" -o "$work/one.$type")"
  rm -f "$work/one.$type" "$work/dd.bin"
done

echo "== render --split -j N against -j 1 on 400 songs (goal for FLAC: 1.5/N + 0.05; memory under 64 MB)"
mkdir -p "$work/split1" "$work/splitn"
for type in wav flac; do
  one=$(best_of "$melotar" render -q --force --split -j 1 "$work/songs400.tun" -o "$work/split1/{n}.$type")
  printf '%s --split -j 1: %.3f s\n' "$type" "$one"
  for jobs in 2 4 8 $(nproc); do
    took=$(best_of "$melotar" render -q --force --split -j "$jobs" "$work/songs400.tun" -o "$work/splitn/{n}.$type")
    same=same; diff -rq "$work/split1" "$work/splitn" >/dev/null || same=DIFFERENT
    goal=$( [ "$type" = flac ] && echo "scale=3; 1.5 / $jobs + 0.05" | bc -l || echo none)
    printf '%s --split -j %-2d: %.3f s, ratio %s (goal %s), peak %s KB, files %s\n' "$type" "$jobs" "$took" \
      "$(ratio "$took" "$one")" "$goal" \
      "$(peak_kb "$melotar" render -q --force --split -j "$jobs" "$work/songs400.tun" -o "$work/splitn/{n}.$type")" "$same"
  done
  rm -f "$work"/split1/* "$work"/splitn/*
done
