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

# --split onto the small file system, at 1, 2 and 8 files at once: the files
# appear in song order, so what stays is what one at a time leaves: a run of
# files from the first song on, each whole (the bytes of the same file
# rendered where there is room) and each told on stdout, none after it, and
# the message names the first file that did not fit.
# 40 songs of 3 seconds (about 280 KB of WAV each) onto 4 MB: a dozen fit,
# and still a few with 8 of them written at once.
faults_full_tmpfs "$WORK/split" 4096 || { echo "SKIP: mount -t tmpfs is not allowed here"; exit 77; }
short="$WORK/short.tun"
faults_tun "$short" 40 1 icdefgabagfedc Filling
full="$WORK/full"
mkdir -p "$full"
"$MELOTAR" render -q --split "$short" -o "$full/{n}.wav" || check "split onto a large folder works" false
for jobs in 1 2 8; do
  name="split j$jobs"
  rm -f "$WORK/split/"*
  "$MELOTAR" render --split -j "$jobs" "$short" -o "$WORK/split/{n}.wav" >"$WORK/stdout" 2>"$stderr"
  status=$?
  check "$name: status 1 (was $status)" [ "$status" = 1 ]
  written=$(ls "$WORK/split" | grep -c '\.wav$')
  check "$name: some files fit and some did not ($written)" [ "$written" -gt 0 ] && [ "$written" -lt 40 ]
  expected=$(for n in $(seq 1 "$written"); do printf '%02d.wav\n' "$n"; done)
  check "$name: the files are the first $written songs ($(ls "$WORK/split" | tr '\n' ' '))" \
    [ "$(ls "$WORK/split" | grep '\.wav$' | sort)" = "$expected" ]
  for file in $expected; do
    check "$name: $file is whole" cmp -s "$WORK/split/$file" "$full/$file"
  done
  check "$name: every file is told, in order ($(tr '\n' '|' <"$WORK/stdout"))" \
    [ "$(grep -o '[0-9]*\.wav' "$WORK/stdout" | tr '\n' ' ')" = "$(echo $expected) " ]
  next=$(printf '%02d.wav' $((written + 1)))
  check "$name: the message names $next ($(cat "$stderr"))" grep -qx "melotar: $WORK/split/$next: disk full" "$stderr"
  check "$name: no temporary file left" bash -c '[ -z "$(ls -A "$1" | grep -v "\.wav$")" ]' _ "$WORK/split"
done

# A file system mounted read-only is called so, for a new file, a forced
# replacement and a split render alike.
if faults_full_tmpfs "$WORK/ro" 1024 && touch "$WORK/ro/old.wav" && mount -o remount,ro "$WORK/ro" 2>/dev/null; then
  while IFS='|' read -r name out args; do
    # shellcheck disable=SC2086
    "$MELOTAR" $args -o "$WORK/ro/$out" >/dev/null 2>"$stderr"
    status=$?
    check "read-only $name: status 1 (was $status)" [ "$status" = 1 ]
    check "read-only $name: says so ($(cat "$stderr"))" grep -q ": read-only file system$" "$stderr"
  done <<CASES
new file|new.wav|line cde
forced replacement|old.wav|line cde -f
split|{n}.wav|render --split $short
CASES
else
  SKIPPED+=("read-only mount")
fi

faults_report
