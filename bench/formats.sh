#!/usr/bin/env bash
# melotar render's throughput for each output type: one collection (the
# classics sample, its songs repeated to about ten minutes of sound) into
# WAV, FLAC, Ogg Vorbis, Opus, MP3 and MIDI, one song at a time (-j 1) so
# the encoder's own cost shows; the figure is seconds of sound per second of
# wall time, and the file's size in kbit/s of sound. The WAV render is the
# yardstick: each type's time is also given as a multiple of it.
#
#   bash bench/formats.sh [bin dir]    (default: build/bin; use a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
melotar=$bin/melotar
[ -x "$melotar" ] || { echo "not found: $melotar (run make build)" >&2; exit 1; }
work=$(mktemp -d /tmp/melotar-formats.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The sample's song bodies, eight times over, as one song.
{
  printf '; Melotar File v1.0\r\n; $TITLE Formats bench\r\n; $SONGS BEGIN\r\n; $SONG 1\r\n'
  for ((i = 0; i < 8; i++)); do grep -av '^;' samples/classics.tun; done
  printf '; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n'
} >"$work/bench.tun"
seconds=$("$melotar" info --json "$work/bench.tun" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["totalSeconds"])')
echo "sound: $seconds s in one song"

TIMEFORMAT='%R'
wav_wall=""
printf '%-5s %9s %12s %10s %8s\n' type wall_s x_realtime x_wav kbit/s
for type in wav flac ogg opus mp3 mid; do
  best=""
  for run in 1 2 3; do
    wall=$({ time "$melotar" render -q -f -j 1 "$work/bench.tun" -o "$work/out.$type" >/dev/null; } 2>&1)
    if [ -z "$best" ] || (($(echo "$wall < $best" | bc -l))); then best=$wall; fi
  done
  [ -z "$wav_wall" ] && wav_wall=$best
  size=$(stat -c %s "$work/out.$type")
  printf '%-5s %9.3f %12.0f %10.2f %8.1f\n' "$type" "$best" "$(echo "$seconds / $best" | bc -l)" \
    "$(echo "$best / $wav_wall" | bc -l)" "$(echo "$size * 8 / 1000 / $seconds" | bc -l)"
done
