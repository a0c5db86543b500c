#!/usr/bin/env bash
# Real-time sound against the virtual clock, per speaker, and the real sound
# path through a PulseAudio server of the benchmark's own (null sink):
#  - drift over a 60-line song with drums: the silent clock (program side),
#    the WAV writer and SDL into the sink (program side, and the recording
#    compared run by run with the offline render; goal: no run off by more
#    than one tick). The program side is the steady clock at each line end:
#    a device's ticks follow its own sample clock, which runs a few hundred
#    ppm off the steady clock (PulseAudio's null sink: about +400 ppm), so
#    that rate is fitted and shown apart; a speaker that renders blocks also
#    hands each line end over at its block's start (up to one block, about
#    6 ticks, of scatter). The recording is the exact measure;
#  - latency from a note handed over to its first sample at the sink (goal:
#    under 30 ms);
#  - CPU share of jukebox playing through SDL into the sink (goal: under 3%
#    of one core), by bench/jukebox.sh.
#   bash bench/sound.sh [build]
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
bench="$build/bench/bench_sound_drift"
runs=tests/e2e/sound_runs.py
[ -x "$bench" ] || { echo "bench_sound_drift not found in $build/bench (run make bench)" >&2; exit 1; }
work=$(mktemp -d /tmp/melotar-sound-bench.XXXXXX)
source tests/e2e/pulse_server.sh
trap 'pulse_server_stop; rm -rf "$work"' EXIT
status=0

compare() {
  python3 "$runs" "$work/offline.wav" "$1" | grep -E '^summary' | sed 's/^summary: /  recording: /' || status=1
}

echo "silent clock:"
MELOTAR_AUDIO=none "$bench" drift "$work/offline.wav" | sed 's/^/  /' || status=1
echo "WAV writer:"
MELOTAR_AUDIO="wav:$work/live.wav" "$bench" drift "$work/offline.wav" | sed 's/^/  /' || status=1
compare "$work/live.wav"

if ! pulse_server_start "$work"; then
  echo "SDL into PulseAudio: not measured ($PULSE_SERVER_PROBLEM)"
  exit $status
fi
echo "SDL into a PulseAudio null sink:"
parec -d melotar_null.monitor --rate=48000 --channels=1 --format=s16le --raw --latency-msec=50 \
  >"$work/sink.raw" </dev/null &
recorder=$!
sleep 0.3
SDL_AUDIODRIVER=pulseaudio MELOTAR_AUDIO=auto "$bench" drift "$work/offline.wav" | sed 's/^/  /' || status=1
sleep 0.3
kill "$recorder"
wait "$recorder" 2>/dev/null
compare "$work/sink.raw"
printf '  '
python3 bench/sound_latency.py "$bench" 20 || status=1
echo "jukebox through SDL into the sink:"
SDL_AUDIODRIVER=pulseaudio JUKEBOX_AUDIO=auto MEASURE_SECONDS=${MEASURE_SECONDS:-15} \
  bash bench/jukebox.sh "$build/bin/jukebox" | sed 's/^/  /' || status=1
exit $status
