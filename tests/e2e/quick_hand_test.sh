#!/bin/bash
# The players under a quick hand, as a user meets them in tmux: long file
# names cut inside jukebox's box with the meter panel untouched; notedesk
# repainting at once after a resize while a line plays, and Esc ending the
# sound at once (checked in the WAV recording); MELOTAR_VOLUME and the - key
# scaling what is recorded; a bad MELOTAR_VOLUME refused with one line.
# The mouse in jukebox: clicks in the browser and on the song numbers and
# buttons, with no motion tracking asked of the terminal.
# Usage: quick_hand_test.sh JUKEBOX NOTEDESK MELOTAR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
NOTEDESK="$2"
MELOTAR="$3"
e2e_require_programs "$JUKEBOX" "$NOTEDESK" "$MELOTAR"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to read the recordings"; exit 77; }

# Seconds from the first to the last sound of a WAV file, and its peak.
wav_facts() {
  python3 - "$1" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    rate = w.getframerate()
    data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
loud = [i for i, s in enumerate(samples) if abs(s) > 200]
if not loud:
    print("0 0")
else:
    print("%.3f %d" % ((loud[-1] - loud[0]) / rate, max(abs(s) for s in samples)))
PY
}

# --- a bad level: one line, status 2, before any screen --------------------
for value in 101 -5 loud "50%"; do
  for run in "$JUKEBOX" "$NOTEDESK" "$MELOTAR line cde"; do
    name="$(basename "${run%% *}")"
    # shellcheck disable=SC2086
    MELOTAR_VOLUME="$value" MELOTAR_AUDIO=none TERM=xterm-256color $run </dev/null >"$E2E_WORK/out" 2>"$E2E_WORK/err"
    status=$?
    e2e_check "$name with MELOTAR_VOLUME=$value: status 2 (was $status)" [ "$status" = 2 ]
    e2e_check "$name with MELOTAR_VOLUME=$value: one line naming the variable" \
      bash -c "[ \$(wc -l <'$E2E_WORK/err') = 1 ] && grep -q '^$name: MELOTAR_VOLUME: ' '$E2E_WORK/err'"
  done
done

e2e_require_tmux

# --- long names in jukebox's browser -----------------------------------------
LONG="$E2E_WORK/Long"
mkdir -p "$LONG"
LONG_NAME="An evening of tunes from a world with a name far too long for the box.tun"
for name in "$LONG_NAME" "b.tun"; do
  printf '; $TITLE T\r\n; $SONG 1\r\ncdef\r\n; $SONG ENDS\r\n' >"$LONG/$name"
done
e2e_start "$LONG" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" || e2e_fail "the browser did not show"
# Columns 60 to 80 of every row: the meter panel and the background beside it.
right_of_box() { e2e_capture | python3 -c 'import sys; print("\n".join(l[59:80] for l in sys.stdin.buffer.read().decode("utf-8").split("\n")))'; }
panel_before="$(right_of_box)"
size="$(stat -c %s "$LONG/b.tun")"
e2e_send Down
e2e_check "the long name is cut inside the box, its size kept" e2e_wait_for "~: JUKEBOX file, $size bytes." 5
e2e_check "nothing right of the box changed with the long name" [ "$(right_of_box)" = "$panel_before" ]
e2e_send Down
e2e_check "a short name after it" e2e_wait_for "b.tun: JUKEBOX file, $size bytes." 5
e2e_check "no debris of the long name up to the box's edge" \
  bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | sed -n 21p | grep -q 'bytes\. *▄ ABCDEFG'"
e2e_check "nothing right of the box changed with the short name" [ "$(right_of_box)" = "$panel_before" ]
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"

# --- the mouse in jukebox (SGR reports, as xterm sends them) -----------------
MOUSE="$E2E_WORK/Mouse"
mkdir -p "$MOUSE"
for name in a b c; do
  { printf '; Melotar File v1.0\r\n; $TITLE %s\r\n' "$name"
    for k in 1 2 3 4 5; do printf '; $SONG %s\r\ncdefgabcdefgabcdefgab\r\ncdefgab\r\n; $SONG ENDS\r\n' "$k"; done
  } >"$MOUSE/$name.tun"
done
click() { e2e_send_bytes "\033[<0;$2;$1M\033[<0;$2;$1m"; }  # ROW COL
e2e_start "$MOUSE" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" || e2e_fail "the browser did not show"
e2e_check "buttons and wheel only: no motion tracking" \
  [ "$(e2e_tmux display -p -t "$E2E_SESSION" '#{mouse_all_flag}#{mouse_button_flag}')" = 00 ]
# Entries stand from row 5: "..", a.tun, b.tun, c.tun.
click 7 10
e2e_check "a click highlights b.tun" e2e_wait_for "b.tun: JUKEBOX file" 5
e2e_send_bytes "\033[<0;10;8M\033[<0;10;8m\033[<0;10;8M\033[<0;10;8m"
e2e_check "a double click opens c.tun" e2e_wait_for "Title: c" 5
# Songs 5 to 1 stand at columns 55, 52, 49, 46, 43 of row 21.
click 21 50
e2e_check "a click on song number 3 plays it" e2e_wait_for "Song 3 of 5" 5
click 8 14
e2e_check "a click on Stop stops (back to song 1)" e2e_wait_for "Song 1 of 5" 5
click 21 56
e2e_check "a click on song number 5 plays it" e2e_wait_for "Song 5 of 5" 5
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"

# --- notedesk: a resize and Esc while a line plays ---------------------------
WAV="$E2E_WORK/esc.wav"
e2e_start "$E2E_WORK" "MELOTAR_AUDIO=wav:$WAV" -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" || e2e_fail "the main form did not show"
# Five whole notes: ten seconds.
e2e_send_text "wcdefg"
e2e_send M-t
started=$(date +%s.%N)
e2e_wait_for "Current line: wcdefg" 5 || e2e_fail "the test line did not start"
e2e_resize 70 20
sleep 0.3
e2e_resize 100 30
sleep 0.25
e2e_check "repainted at the new size while the line plays" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Test Music:'"
e2e_resize 80 25
sleep 0.2
e2e_send Escape
stopped=$(date +%s.%N)
e2e_check "Esc clears the current line" e2e_wait_gone "Current line: wcdefg" 2
e2e_send M-f
e2e_wait_for "Exit" 5 || e2e_fail "the menu did not open after Esc"
e2e_send x
e2e_wait_exit 10 || e2e_fail "File > Exit did not end notedesk"
read -r sounded _ <<<"$(wav_facts "$WAV")"
# The recording starts with the first sound, just after Alt+T; without the
# Esc the first note alone sounds for 2 s.
e2e_check "the sound ended within 0.2 s of the Esc (sounded ${sounded}s)" \
  python3 -c "import sys; key = $stopped - $started; sys.exit(0 if key - 0.3 < $sounded < key + 0.2 < 1.9 else 1)"

# --- the level: MELOTAR_VOLUME=50 halves the peak, - lowers it while playing --
record_line() {  # WAV VOLUME [KEYS...]
  local wav="$1" volume="$2"
  shift 2
  e2e_start "$E2E_WORK" "MELOTAR_AUDIO=wav:$wav" "MELOTAR_VOLUME=$volume" -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
  e2e_wait_for "Test Music:" || e2e_fail "the main form did not show"
  e2e_send_text "hcccc"
  e2e_send M-t
  e2e_wait_for "Current line: hcccc" 5 || e2e_fail "the test line did not start"
  if [ $# -gt 0 ]; then
    sleep 1.2
    e2e_send "$@"
    e2e_check "the level shows" e2e_wait_for "Volume 50%" 2
  fi
  sleep 3.5
  e2e_send M-f
  e2e_wait_for "Exit" 5 || e2e_fail "the menu did not open after the line"
  e2e_send x
  e2e_wait_exit 10 || e2e_fail "File > Exit did not end notedesk"
}
record_line "$E2E_WORK/full.wav" 100
record_line "$E2E_WORK/half.wav" 50
read -r _ full_peak <<<"$(wav_facts "$E2E_WORK/full.wav")"
read -r _ half_peak <<<"$(wav_facts "$E2E_WORK/half.wav")"
e2e_check "MELOTAR_VOLUME=50 halves the peak ($full_peak, $half_peak)" \
  python3 -c "import sys; sys.exit(0 if $full_peak > 1000 and abs($half_peak - $full_peak / 2) < $full_peak * 0.05 else 1)"
record_line "$E2E_WORK/lowered.wav" 100 - - - - -
e2e_check "- while playing lowers the later notes" python3 - "$E2E_WORK/lowered.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    rate = w.getframerate()
    data = w.readframes(w.getnframes())
s = struct.unpack("<%dh" % (len(data) // 2), data)
loud = [i for i, x in enumerate(s) if abs(x) > 200]
window = int(rate * 0.4)
first = max(abs(x) for x in s[loud[0]: loud[0] + window])
last = max(abs(x) for x in s[loud[-1] - window: loud[-1] + 1])
sys.exit(0 if first > 1000 and abs(last - first / 2) < first * 0.1 else 1)
PY

e2e_pass
