#!/bin/bash
# melotar render into a file system that fills up part way (root only: a
# small tmpfs of its own): one thread and songs side by side, WAV (which
# the workers write themselves) and FLAC. Each time the message names the
# output and the disk, the status is 1, no file cut short or temporary file
# is left, and a file that --force was to replace keeps its bytes.
# Usage: faults_render.sh PATH-TO-MELOTAR
set -u
source "$(dirname "$0")/faults_lib.sh"
MELOTAR="$1"
[ -x "$MELOTAR" ] || { echo "no melotar at $MELOTAR"; exit 1; }
[ "$(id -u)" = 0 ] || { echo "SKIP: a small tmpfs of its own needs root (mount -t tmpfs)"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/melotar-faults.XXXXXX")"
chmod 755 "$WORK"
trap 'faults_unmount_all; rm -rf "$WORK"' EXIT

# 40 songs of a few seconds each: about 16 MB of WAV at 48 kHz, where the
# file system has room for 2 MB.
collection="$WORK/songs.tun"
faults_tun "$collection" 40 2 icdefgab+c-bagfedcqcegcegx Filling

faults_full_tmpfs "$WORK/small" 2048 || { echo "SKIP: mount -t tmpfs is not allowed here"; exit 77; }
old="$WORK/old.bin"
head -c 300000 /dev/urandom >"$old"

for jobs in 1 4; do
  for type in wav flac; do
    name="j$jobs $type"
    out="$WORK/small/out.$type"
    stderr="$WORK/stderr"
    "$MELOTAR" render -q -j "$jobs" "$collection" -o "$out" 2>"$stderr"
    status=$?
    check "$name: status 1 (was $status)" [ "$status" = 1 ]
    check "$name: the message names the output and the disk ($(cat "$stderr"))" \
      grep -qx "melotar: $out: disk full" "$stderr"
    check "$name: no output file cut short" [ ! -e "$out" ]
    check "$name: no temporary file left" bash -c '[ -z "$(ls -A "$1")" ]' _ "$WORK/small"

    # The same over an existing file, forced: that file stays as it was.
    cp "$old" "$out"
    "$MELOTAR" render -q --force -j "$jobs" "$collection" -o "$out" 2>"$stderr"
    status=$?
    check "$name, forced: status 1 (was $status)" [ "$status" = 1 ]
    check "$name, forced: the replaced file keeps its bytes" cmp -s "$old" "$out"
    check "$name, forced: no temporary file left" bash -c '[ "$(ls -A "$1")" = "$2" ]' _ "$WORK/small" "out.$type"
    rm -f "$out"
  done
done

faults_report
