#!/usr/bin/env bash
# melotar's outputs that are not files, written straight through as -o - is:
# /dev/null, a FIFO with a reader, a pipe from the shell (>(...)) and
# /dev/stdout, each read back by another program; and a link that another
# user planted is still refused, whatever it leads to.
# Usage: stream_outputs_test.sh MELOTAR
set -u
MELOTAR=$(realpath "$1")
for tool in ffprobe flac; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing (scripts/bootstrap test installs it)"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-streams.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
check() { # what command...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}
decodes() { ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$1" 2>/dev/null | grep -qx "$2"; }
nothing_else() { [ "$(ls -A "$work" | sort | tr '\n' ' ')" = "$1" ]; }

"$MELOTAR" line cde -q -t wav -o /dev/null 2>"$work/err"
status=$?
check "/dev/null: status 0 (was $status: $(cat "$work/err"))" [ $status = 0 ]
check "/dev/null: no file made beside it" nothing_else "err "

mkfifo fifo
cat fifo >from-fifo.ogg &
reader=$!
"$MELOTAR" line cde -q -t ogg -o fifo 2>"$work/err"
status=$?
# A reader that never got a writer ends when the FIFO is opened once.
[ $status = 0 ] || : >fifo
check "FIFO: status 0 (was $status: $(cat "$work/err"))" [ $status = 0 ]
wait "$reader"
check "FIFO: its reader gets an Ogg Vorbis stream" decodes from-fifo.ogg vorbis
check "FIFO: still a FIFO, no temporary file beside it" bash -c '[ -p fifo ] && [ -z "$(ls -A | grep part)" ]'

bash -c "'$MELOTAR' line cde -q -t flac -o >(cat >from-pipe.flac)" 2>"$work/err"
status=$?
check "a pipe from the shell: status 0 (was $status: $(cat "$work/err"))" [ $status = 0 ]
for _ in 1 2 3 4 5 6 7 8 9 10; do flac -s -t from-pipe.flac 2>/dev/null && break; sleep 0.2; done
check "a pipe from the shell: the reader gets a FLAC stream that flac tests" flac -s -t from-pipe.flac

"$MELOTAR" line cde -t wav -o /dev/stdout 2>"$work/summary" | cat >from-stdout.wav
check "/dev/stdout: a WAV file through the pipe" decodes from-stdout.wav pcm_s16le
check "/dev/stdout: the summary goes to stderr ($(cat "$work/summary"))" grep -q "^Wrote /dev/stdout: " "$work/summary"

# Root can plant a link as another user in a folder everyone may write.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -m 1777 shared
  echo "keep me" >victim
  for target in /dev/null "$work/victim"; do
    ln -s "$target" shared/planted
    chown -h nobody shared/planted
    "$MELOTAR" line cde -f -t wav -o shared/planted 2>"$work/err"
    status=$?
    check "a planted link to $target: status 1 (was $status)" [ $status = 1 ]
    check "a planted link to $target: refused by name ($(cat "$work/err"))" \
      grep -qx "melotar: shared/planted: is another user's symbolic link" "$work/err"
    rm shared/planted
  done
  check "a planted link: the file it named keeps its bytes" grep -qx "keep me" victim
else
  echo "SKIP part: planting another user's link needs root"
fi

[ $failures = 0 ] && echo PASS || { echo "$failures failure(s)"; exit 1; }
