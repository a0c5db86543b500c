#!/usr/bin/env bash
# melotar's peak memory (maximum resident set size, from /usr/bin/time -f %M)
# where it used to grow with the length of the sound or of a line:
#  1. `render` of SONGS songs of about MINUTES minutes each to FLAC and to WAV,
#     with -j 1 and with one job per core: the goal is under 64 MB whatever
#     the collection and the core count.
#  2. `info` and `render` (jukebox's translator, notedesk's and the game's) on a
#     collection whose one song is a single line of LINE_MB MB; with
#     LINE_MB=100 the case of a 100 MB line.
#
#   bash bench/cli_memory.sh [bin dir]    (default: build/bin; a Release build)
#   SONGS=40 MINUTES=17 LINE_MB=100 bash bench/cli_memory.sh   (the large case)
#
# Everything goes to a temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
melotar=$bin/melotar
[ -x "$melotar" ] || { echo "not found: $melotar (run make build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
songs=${SONGS:-8}
minutes=${MINUTES:-5}
line_mb=${LINE_MB:-10}
cores=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A jukebox whole note at tempo 137 lasts 1.75 s: a line of eight is 14 s.
lines_per_song=$((minutes * 60 / 14 + 1))
{
  printf '; Melotar File v1.0\r\n; $TITLE Memory\r\n; $SONGS BEGIN\r\n'
  for ((song = 1; song <= songs; song++)); do
    printf '; $SONG %d\r\n' "$song"
    for ((line = 0; line < lines_per_song; line++)); do printf 'wcwdwewfwgwawbwc\r\n'; done
    printf '; $SONG ENDS\r\n'
  done
  printf '; $SONGS END\r\n; $EOF\r\n'
} >"$work/long.tun"

peak() {  # peak KB and wall seconds of a command, its output thrown away
  /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}

echo "render: $songs songs of about $minutes min, $cores cores"
for type in flac wav; do
  for jobs in 1 "$cores"; do
    read -r kb seconds < <(peak "$melotar" render -f -j "$jobs" "$work/long.tun" -o "$work/out.$type")
    size=$(du -h "$work/out.$type" | cut -f1)
    printf '  %-4s -j %-3s peak %6.1f MB  %6.1f s  (%s)\n' "$type" "$jobs" "$(echo "$kb / 1024" | bc -l)" "$seconds" "$size"
  done
done
rm -f "$work/out.wav" "$work/out.flac"

# One line of LINE_MB megabytes of 32nd notes and unknown characters.
{
  printf '; Melotar File v1.0\r\n; $SONG 1\r\n'
  head -c $((line_mb * 1024 * 1024)) /dev/zero | tr '\0' 'y'
  printf 'tc\r\n; $SONG ENDS\r\n'
} >"$work/line.tun"
for command in "info" "info --engine zzt" "render -f -o $work/line.wav" "render --translator studio -f -o $work/line.wav" \
  "render --engine zzt -f -o $work/line.wav"; do
  # shellcheck disable=SC2086 # the command's words are split on purpose
  read -r kb seconds < <(peak "$melotar" $command "$work/line.tun")
  printf '%-34s one line of %d MB: peak %6.1f MB, %5.1f s\n' "${command%% -o*}:" "$line_mb" \
    "$(echo "$kb / 1024" | bc -l)" "$seconds"
done
