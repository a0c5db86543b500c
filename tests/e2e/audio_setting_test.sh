#!/bin/bash
# MELOTAR_AUDIO as a user meets it: a value that names no speaker is refused
# with one line and status 2 before any screen; "auto" without a device says
# once, after the terminal is restored, that sound is off; a WAV recording
# whose writes fail (a file-size limit standing in for a full disk) ends, but
# the program plays on, Escape or Exit end it, and it says the recording was
# cut short.
# Usage: audio_setting_test.sh JUKEBOX NOTEDESK MELOTAR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
NOTEDESK="$2"
MELOTAR="$3"
e2e_require_programs "$JUKEBOX" "$NOTEDESK" "$MELOTAR"

# --- refused values: no screen, one line, status 2 ---------------------------
for value in pulse "wave:x" "wav:"; do
  for run in "$JUKEBOX" "$NOTEDESK" "$MELOTAR line cde"; do
    name="$(basename "${run%% *}")"
    # shellcheck disable=SC2086
    MELOTAR_AUDIO="$value" TERM=xterm-256color $run </dev/null >"$E2E_WORK/out" 2>"$E2E_WORK/err"
    status=$?
    e2e_check "$name with MELOTAR_AUDIO=$value: status 2 (was $status)" [ "$status" = 2 ]
    e2e_check "$name with MELOTAR_AUDIO=$value: nothing on standard output" [ ! -s "$E2E_WORK/out" ]
    e2e_check "$name with MELOTAR_AUDIO=$value: one line naming the variable" \
      bash -c "[ \$(wc -l <'$E2E_WORK/err') = 1 ] && grep -q '^$name: MELOTAR_AUDIO: ' '$E2E_WORK/err'"
  done
done

# --- auto without a device: said once -----------------------------------------
FALLBACK="no sound device could be opened, so sound is off"
SDL_AUDIODRIVER=dummy MELOTAR_AUDIO=auto "$MELOTAR" line c >"$E2E_WORK/out" 2>"$E2E_WORK/err"
e2e_check "melotar line falls back with status 0" [ $? = 0 ]
e2e_check "melotar line says so once" [ "$(grep -cF "melotar: $FALLBACK" "$E2E_WORK/err")" = 1 ]

e2e_require_tmux
MUSIC="$E2E_WORK/Music"
mkdir -p "$MUSIC"
{
  printf '; Melotar File v1.0\r\n; $TITLE Long\r\n; $SONGS BEGIN\r\n; $SONG 1\r\n'
  for n in 1 2 3 4 5 6 7 8 9; do printf 'icdefgab+c%s\r\n' "$n"; done
  printf '; $SONG ENDS\r\n; $SONGS END\r\n; $SONG TITLE 1 Long\r\n'
} >"$MUSIC/Long.tun"

e2e_start "$MUSIC" MELOTAR_AUDIO=auto SDL_AUDIODRIVER=dummy -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" || e2e_fail "the browser did not show"
e2e_check "nothing said while the screen shows" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'sound is off'"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_check "jukebox says once that sound was off" [ "$(e2e_capture | grep -cF "jukebox: $FALLBACK")" = 1 ]
e2e_check "after the normal screen is back" [ "$(e2e_pane_flag alternate_on)" = 0 ]

# --- a recording that fails: the program plays on -----------------------------
# 100 KB of WAV is about a second of sound; the limit makes later writes fail
# (SIGXFSZ ignored, so write() reports the error as on a full disk).
LIMITED="$E2E_WORK/limited.sh"
printf '#!/bin/bash\ntrap "" XFSZ\nulimit -f 100\nexec "$@"\n' >"$LIMITED"
chmod +x "$LIMITED"
WAV="$E2E_WORK/cut.wav"
e2e_start "$MUSIC" "MELOTAR_AUDIO=wav:$WAV" -- "$LIMITED" "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" || e2e_fail "the browser did not show"
e2e_send Down Enter
e2e_wait_for "icdefgab+c1" 10 || e2e_fail "song 1 did not start"
# Each line lasts about 0.9 s: the fourth line comes only if the clock runs on.
e2e_wait_for "icdefgab+c4" 10 || e2e_fail "jukebox stopped playing once the recording failed"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_check "jukebox ended with status 0" [ "$E2E_EXIT_STATUS" = 0 ]
e2e_check "jukebox says the recording was cut short" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p -J | grep -qF 'jukebox: the recording $WAV was cut short'"
e2e_check "what was written is at most the limit" [ "$(stat -c %s "$WAV")" -le 102400 ]

rm -f "$WAV"
e2e_start "$MUSIC" "MELOTAR_AUDIO=wav:$WAV" -- "$LIMITED" "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" || e2e_fail "the main form did not show"
e2e_send_text "icdefgab+c-icdefgab+c-icdefgab+c"
e2e_send M-t
e2e_wait_for "Current line: icdefgab+c-icdefgab+c-icdefgab+c" 10 || e2e_fail "the test line did not play"
# The line lasts about 2.7 s; the menu answers only once it has played.
e2e_send M-f
e2e_wait_for "Save As..." 15 || e2e_fail "notedesk stopped playing once the recording failed"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "notedesk says the recording was cut short" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p -J | grep -qF 'notedesk: the recording $WAV was cut short'"
e2e_pass
