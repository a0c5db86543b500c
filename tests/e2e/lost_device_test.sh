#!/bin/bash
# A sound device that goes away while playing: melotar line plays through a
# PulseAudio server of the test's own, the server is killed mid-line, and the
# line still plays to its end (status 0) and says, once, after it has ended,
# that the device was lost and when. Skips, saying so, when the server cannot
# start.
# Usage: lost_device_test.sh MELOTAR
set -u
MELOTAR="$1"
[ -x "$MELOTAR" ] || { echo "no melotar at $MELOTAR"; exit 1; }
source "$(dirname "$0")/pulse_server.sh"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/melotar-lost.XXXXXX")"
trap 'pulse_server_stop; rm -rf "$WORK"' EXIT
if ! pulse_server_start "$WORK"; then
  echo "SKIP: $PULSE_SERVER_PROBLEM"
  exit 77
fi
# About four seconds of quarter notes.
SDL_AUDIODRIVER=pulseaudio MELOTAR_AUDIO=auto "$MELOTAR" line "qcdefgabcdefgab" </dev/null >"$WORK/out" 2>"$WORK/err" &
player=$!
sleep 1.5
kill -9 "$PULSE_SERVER_PID" 2>/dev/null
wait "$PULSE_SERVER_PID" 2>/dev/null
PULSE_SERVER_PID=""
started=$(date +%s)
wait "$player"
status=$?
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" = 0 ] || fail "melotar line ended with status $status"
lost=$(grep -c "^melotar: the sound device was lost at [0-9][0-9]:[0-9][0-9]:[0-9][0-9] (0:0[0-9] after start)" "$WORK/err")
[ "$lost" = 1 ] || fail "the loss is not told once with its time: $(cat "$WORK/err")"
# The line played on after the loss, on the clock, rather than ending at once.
[ $(( $(date +%s) - started )) -ge 1 ] || fail "the line did not play on after the device went away"
[ "$failures" = 0 ] || exit 1
echo PASS
