#!/bin/bash
# Outputs under faults, against the real programs, as three tables:
# - every ending signal (INT, TERM, HUP, QUIT, PIPE) at a random moment of
#   melotar extract (-j 1 and 4), render (one file, --split -j 2), line and
#   tunemine, and a reader that goes away (| head -1): the program ends by the
#   signal or finishes, and no temporary ".NAME.part-XXXXXX" file is left;
# - the WAV recording aimed at the collection being played, at another
#   existing file and at another user's planted link (root only): refused
#   with status 2, the file untouched; an earlier recording is replaced;
# - a file replaced by tunemine, extract -f and render -f keeps its mode
#   (0600, 0640) and, as root, its group.
# No terminal is needed: the players refuse a recording before any screen.
# Usage: faults_outputs.sh MELOTAR TUNEMINE JUKEBOX NOTEDESK
set -u
source "$(dirname "$0")/faults_lib.sh"
MELOTAR="$1"
TUNEMINE="$2"
JUKEBOX="$3"
NOTEDESK="$4"
for program in "$MELOTAR" "$TUNEMINE" "$JUKEBOX" "$NOTEDESK"; do
  [ -x "$program" ] || { echo "no program at $program"; exit 1; }
done
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/melotar-faults.XXXXXX")"
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT

# make_world FILE LINES: a world-like byte stream with LINES music lines.
make_world() {
  python3 - "$1" "$2" <<'PY'
import sys
with open(sys.argv[1], "wb") as out:
    out.write(b"\x00\x01\xffZZT")
    for k in range(int(sys.argv[2])):
        out.write(b"\r#play tcdefgabagfedc%d\r@obj\r" % k)
PY
}

mkdir -p "$WORK/worlds"
make_world "$WORK/worlds/w0.zzt" 400
for n in $(seq 1 600); do cp "$WORK/worlds/w0.zzt" "$WORK/worlds/w$n.zzt"; done
make_world "$WORK/big.zzt" 400000
faults_tun "$WORK/songs.tun" 40 3 icdefgab+c-bagfedcqcegcegx Songs
KEEP_WORLD="$WORK/worlds/w0.zzt"
LONG_LINE="t$(printf 'cdefgab%.0s' $(seq 1 400))"

part_files() { find "$1" -name '.*.part-*' | wc -l; }

# --- every ending signal at a random moment: no temporary file left --------
# run_stopped NAME SIGNAL DIR COMMAND...: starts COMMAND (output into DIR),
# sends SIGNAL after 1 to 50 ms (each command takes some 20 to 300 ms), and
# checks how it ended and what is left.
SIGNALLED=0
run_stopped() {
  local name="$1" signal="$2" dir="$3"
  shift 3
  rm -rf "$dir"
  mkdir -p "$dir"
  "$@" >/dev/null 2>&1 </dev/null &
  local pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 50 + 1)))"
  kill -s "$signal" "$pid" 2>/dev/null
  # (The shell's own note of a job ended by a signal is not wanted here.)
  { wait "$pid"; } 2>/dev/null
  local status=$? code=$((128 + $(kill -l "$signal")))
  check "$name SIG$signal: ended by the signal or finished (status $status)" \
    [ "$status" = "$code" -o "$status" = 0 ]
  [ "$status" = "$code" ] && SIGNALLED=$((SIGNALLED + 1))
  check "$name SIG$signal: no temporary file left ($(part_files "$dir"))" [ "$(part_files "$dir")" = 0 ]
}

OUT="$WORK/out"
for round in 1 2 3; do
  for signal in INT TERM HUP QUIT PIPE; do
    run_stopped "extract -j 4 ($round)" "$signal" "$OUT" "$MELOTAR" extract -q -f -j 4 -d "$OUT" "$WORK"/worlds/*.zzt
    run_stopped "extract -j 1 ($round)" "$signal" "$OUT" "$MELOTAR" extract -q -f -j 1 -d "$OUT" "$WORK"/worlds/*.zzt
    run_stopped "render -j 2 ($round)" "$signal" "$OUT" "$MELOTAR" render -q -j 2 "$WORK/songs.tun" -o "$OUT/all.flac"
    run_stopped "render --split -j 2 ($round)" "$signal" "$OUT" \
      "$MELOTAR" render -q --split -j 2 "$WORK/songs.tun" -o "$OUT/{n}.wav"
    run_stopped "line ($round)" "$signal" "$OUT" "$MELOTAR" line -q "$LONG_LINE" -o "$OUT/line.wav"
    run_stopped "tunemine ($round)" "$signal" "$OUT" "$TUNEMINE" "$WORK/big.zzt" "$OUT/big.tun" Set 0
  done
done

echo "$SIGNALLED of 90 runs were ended by their signal, the others finished first"
check "most runs were ended by their signal ($SIGNALLED of 90)" [ "$SIGNALLED" -ge 30 ]

# A reader that goes away: the next line to it ends melotar by SIGPIPE.
for round in 1 2 3; do
  rm -rf "$OUT"
  mkdir -p "$OUT"
  "$MELOTAR" render -v --split -j 2 "$WORK/songs.tun" -o "$OUT/{n}.wav" 2>/dev/null | head -1 >/dev/null
  status=${PIPESTATUS[0]}
  check "render -v --split | head -1 ($round): ended by SIGPIPE (status $status)" [ "$status" = 141 ]
  check "render -v --split | head -1 ($round): no temporary file left" [ "$(part_files "$OUT")" = 0 ]
done

# --- the recording never writes a file that is not a recording ---------------
REC="$WORK/recording"
mkdir -p "$REC"
faults_tun "$REC/same.tun" 1 1 cde Same
printf 'RIFF, but notes\n' >"$REC/notes.txt"
# recording_refused NAME PATH COMMAND...: MELOTAR_AUDIO=wav:PATH COMMAND is
# refused with status 2 and one line naming the recording; PATH is unchanged.
recording_refused() {
  local name="$1" path="$2"
  shift 2
  local before status
  before="$(faults_hash "$path")"
  MELOTAR_AUDIO="wav:$path" TERM=xterm-256color "$@" </dev/null >/dev/null 2>"$WORK/err"
  status=$?
  check "$name: status 2 (was $status)" [ "$status" = 2 ]
  check "$name: one line says why ($(cat "$WORK/err"))" \
    bash -c '[ "$(wc -l <"$1")" = 1 ] && grep -qF "MELOTAR_AUDIO: wav:" "$1"' _ "$WORK/err"
  check "$name: the file is unchanged" [ "$before" = "$(faults_hash "$path")" ]
  check "$name: no temporary file left" [ "$(part_files "$REC")" = 0 ]
}
recording_refused "jukebox recording over the collection it plays" "$REC/same.tun" "$JUKEBOX" "$REC/same.tun"
recording_refused "notedesk recording over the collection it plays" "$REC/same.tun" "$NOTEDESK" "$REC/same.tun"
recording_refused "melotar line recording over a collection" "$REC/same.tun" "$MELOTAR" line cde
recording_refused "melotar line recording over another file" "$REC/notes.txt" "$MELOTAR" line cde

if [ "$(id -u)" = 0 ]; then
  # A link planted by another user in a folder everyone may write.
  SHARED="$WORK/shared"
  mkdir -p "$SHARED"
  chmod 1777 "$SHARED"
  faults_tun "$SHARED/victim.tun" 1 1 cde Victim
  ln -s victim.tun "$SHARED/planted.wav"
  chown -h "$FAULTS_NOBODY_UID:$FAULTS_NOBODY_UID" "$SHARED/planted.wav"
  before="$(faults_hash "$SHARED/victim.tun")"
  MELOTAR_AUDIO="wav:$SHARED/planted.wav" "$MELOTAR" line cde </dev/null >/dev/null 2>"$WORK/err"
  status=$?
  check "recording through a planted link: status 2 (was $status)" [ "$status" = 2 ]
  check "recording through a planted link: says so ($(cat "$WORK/err"))" grep -qF "symbolic link" "$WORK/err"
  check "recording through a planted link: its target is unchanged" [ "$before" = "$(faults_hash "$SHARED/victim.tun")" ]
  check "recording through a planted link: the link stays" [ -L "$SHARED/planted.wav" ]
  # The same link before render -f and tunemine: refused, the target kept.
  "$MELOTAR" render -q -f "$WORK/songs.tun" -s 1 -o "$SHARED/planted.wav" </dev/null >/dev/null 2>"$WORK/err"
  status=$?
  check "render -f through a planted link: status 1 (was $status)" [ "$status" = 1 ]
  check "render -f through a planted link: says so ($(cat "$WORK/err"))" grep -qF "another user's symbolic link" "$WORK/err"
  ln -s victim.tun "$SHARED/planted.tun"
  chown -h "$FAULTS_NOBODY_UID:$FAULTS_NOBODY_UID" "$SHARED/planted.tun"
  "$TUNEMINE" "$KEEP_WORLD" "$SHARED/planted.tun" Set 0 </dev/null >"$WORK/err" 2>&1
  status=$?
  check "tunemine through a planted link: status 1 (was $status)" [ "$status" = 1 ]
  check "planted links: their target is unchanged" [ "$before" = "$(faults_hash "$SHARED/victim.tun")" ]
  check "planted links: no temporary file left" [ "$(part_files "$SHARED")" = 0 ]
else
  SKIPPED+=("the planted link (needs root to give the link to another user)")
fi

# A recording ended by a signal is put in place with what it holds so far,
# readable; nothing else is left.
MELOTAR_AUDIO="wav:$REC/cut.wav" "$MELOTAR" line "$LONG_LINE" </dev/null >/dev/null 2>&1 &
pid=$!
sleep 1
kill -s TERM "$pid"
{ wait "$pid"; } 2>/dev/null
status=$?
check "a recording ended by SIGTERM: status 143 (was $status)" [ "$status" = 143 ]
check "a recording ended by SIGTERM: a WAV file with the sound so far" python3 - "$REC/cut.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    sys.exit(0 if w.getnframes() > 0 else 1)
PY
check "a recording ended by SIGTERM: no temporary file left" [ "$(part_files "$REC")" = 0 ]

# An earlier recording is replaced, and keeps its mode.
MELOTAR_AUDIO="wav:$REC/old.wav" "$MELOTAR" line c </dev/null >/dev/null 2>&1
chmod 600 "$REC/old.wav"
first="$(faults_hash "$REC/old.wav")"
MELOTAR_AUDIO="wav:$REC/old.wav" "$MELOTAR" line cdefg </dev/null >/dev/null 2>"$WORK/err"
status=$?
check "a new recording over an earlier one: status 0 (was $status: $(cat "$WORK/err"))" [ "$status" = 0 ]
check "a new recording over an earlier one: replaced it" [ "$first" != "$(faults_hash "$REC/old.wav")" ]
check "a new recording over an earlier one: keeps mode 0600" [ "$(stat -c %a "$REC/old.wav")" = 600 ]

# --- a replaced file keeps its mode (and group) ----------------------------
KEEP="$WORK/keep"
mkdir -p "$KEEP"
make_world "$KEEP/town.zzt" 50
# kept NAME FILE MODE COMMAND...: FILE exists with MODE (and, as root,
# group 4242) before COMMAND replaces it; afterwards it has both still.
kept() {
  local name="$1" file="$2" mode="$3"
  shift 3
  printf 'old\n' >"$file"
  chmod "$mode" "$file"
  [ "$(id -u)" = 0 ] && chgrp 4242 "$file"
  "$@" </dev/null >/dev/null 2>"$WORK/err"
  local status=$?
  check "$name: status 0 (was $status: $(cat "$WORK/err"))" [ "$status" = 0 ]
  check "$name: replaced" [ "$(head -c 3 "$file")" != old ]
  check "$name: keeps mode $mode (has $(stat -c %a "$file"))" [ "$(stat -c %a "$file")" = "$mode" ]
  if [ "$(id -u)" = 0 ]; then
    check "$name: keeps its group (has $(stat -c %g "$file"))" [ "$(stat -c %g "$file")" = 4242 ]
  fi
}
kept "tunemine over a 0600 file" "$KEEP/town.tun" 600 "$TUNEMINE" "$KEEP/town.zzt" "$KEEP/town.tun" Town 0
kept "extract -f over a 0600 file" "$KEEP/town.tun" 600 "$MELOTAR" extract -q -f -d "$KEEP" "$KEEP/town.zzt"
kept "render -f over a 0640 file" "$KEEP/song.wav" 640 "$MELOTAR" render -q -f "$WORK/songs.tun" -s 1 -o "$KEEP/song.wav"
[ "$(id -u)" = 0 ] || SKIPPED+=("the group kept (needs root to give a file another group)")

faults_report
