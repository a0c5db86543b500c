#!/bin/bash
# The real sound path: a PulseAudio server of the test's own (an ordinary
# process with its own runtime directory, a null sink, no system service and
# no desktop) takes what melotar line plays through SDL with
# MELOTAR_AUDIO=auto; parec records the sink's monitor, and every run of
# sound must match the offline render of the same line in start, length and
# pitch. Skips, saying so, when pulseaudio, pactl, pacat or parec is missing
# or the server cannot start.
# Usage: pulse_sink_test.sh MELOTAR
set -u
MELOTAR="$1"
RUNS="$(dirname "$0")/sound_runs.py"
[ -x "$MELOTAR" ] || { echo "no melotar at $MELOTAR"; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to compare the recordings"; exit 77; }
source "$(dirname "$0")/pulse_server.sh"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/melotar-pulse.XXXXXX")"
trap 'pulse_server_stop; rm -rf "$WORK"' EXIT
if ! pulse_server_start "$WORK"; then
  echo "SKIP: $PULSE_SERVER_PROBLEM"
  exit 77
fi

# The rest at its start ("ix") keeps the first sound clear of the server's
# rewind when a stream joins. Drums, notes and a rest, notedesk's rules.
LINE="ixt44s22229cdeg+c-x0124"
"$MELOTAR" line "$LINE" --translator studio -o "$WORK/offline.wav" >/dev/null || { echo "FAIL: no offline render"; exit 1; }

# The server shares the machine with everything else; an underrun there is
# not the program's doing, so a take that differs is tried again, five
# times at most. The program's own faults (an empty queue while the device
# renders ahead) show in every take.
for take in 1 2 3 4 5; do
  parec -d melotar_null.monitor --rate=48000 --channels=1 --format=s16le --raw --latency-msec=50 \
    >"$WORK/take.raw" </dev/null &
  recorder=$!
  sleep 0.3
  if ! SDL_AUDIODRIVER=pulseaudio MELOTAR_AUDIO=auto "$MELOTAR" line "$LINE" --translator studio \
    </dev/null >"$WORK/out" 2>"$WORK/err"; then
    kill "$recorder"
    echo "FAIL: melotar line through the server ended with an error:"
    cat "$WORK/err"
    exit 1
  fi
  if grep -q "sound is off" "$WORK/err"; then
    kill "$recorder"
    echo "FAIL: SDL did not open the server's sink: $(cat "$WORK/err")"
    exit 1
  fi
  sleep 0.4
  kill "$recorder"
  wait "$recorder" 2>/dev/null
  if python3 "$RUNS" "$WORK/offline.wav" "$WORK/take.raw" >"$WORK/compare"; then
    cat "$WORK/compare"
    echo "PASS (take $take)"
    exit 0
  fi
  echo "take $take differs from the offline render:"
  grep -E "runs|differs" "$WORK/compare"
done
echo "FAIL: no take through the PulseAudio sink matched the offline render"
exit 1
