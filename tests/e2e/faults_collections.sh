#!/bin/bash
# Hand-edited collections: a gap in the numbering, two markers for one song,
# no song 1, numbers outside 1..500, no header. jukebox plays each (the song
# counter and the line of the first song that has music); notedesk lists the
# titled songs of each. Then entries that are no regular file (a FIFO, a
# link to /dev/zero, a directory named x.tun): a message, never a hang.
# Usage: faults_collections.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
JUKEBOX="$1"
NOTEDESK="$2"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
e2e_require_tmux

HEADER='; Melotar File v1.0\r\n; $TITLE Odd\r\n; $SONGS BEGIN\r\n'
FOOTER='; $SONGS END\r\n; $EOF\r\n'
# song N LINE [COPIES]: a song of COPIES (default 40) copies of LINE.
song() {
  printf '; $SONG %s\r\n' "$1"
  for _ in $(seq "${3:-40}"); do printf '%s\r\n' "$2"; done
  printf '; $SONG ENDS\r\n'
}
# Each case: name, the counter and line jukebox shows first, the notedesk
# entry to see, and the file.
CASES=(gap duplicate only2 outside noheader)
declare -A COUNTER LINE ENTRY
make_case() {
  local dir="$E2E_WORK/$1"
  mkdir -p "$dir"
  { shift; "$@"; } >"$dir/odd.tun"
}
gap() { printf "$HEADER"; song 1 cdecdecde 2; song 3 gfegfegfe; printf "$FOOTER"; printf '; $SONG TITLE 3 Third\r\n'; }
duplicate() { printf "$HEADER"; song 1 cdecdecde; song 1 gfegfegfe; printf "$FOOTER"; printf '; $SONG TITLE 1 Once\r\n'; }
only2() { printf "$HEADER"; song 2 efgefgefg; printf "$FOOTER"; printf '; $SONG TITLE 2 Second\r\n'; }
outside() { printf "$HEADER"; song 0 ccc; song 501 ddd; song 1 abcabcabc; printf "$FOOTER"; printf '; $SONG TITLE 1 Inside\r\n'; }
noheader() { song 1 dedededed; printf '; $SONG TITLE 1 Bare\r\n'; }
COUNTER[gap]="Song 1 of 3"; LINE[gap]=cdecdecde; ENTRY[gap]="1. Third"
COUNTER[duplicate]="Song 1 of 1"; LINE[duplicate]=cdecdecde; ENTRY[duplicate]="1. Once"
COUNTER[only2]="Song 2 of 2"; LINE[only2]=efgefgefg; ENTRY[only2]="1. Second"
COUNTER[outside]="Song 1 of 1"; LINE[outside]=abcabcabc; ENTRY[outside]="1. Inside"
COUNTER[noheader]="Song 1 of 1"; LINE[noheader]=dedededed; ENTRY[noheader]="1. Bare"
for c in "${CASES[@]}"; do make_case "$c" "$c"; done

for c in "${CASES[@]}"; do
  e2e_start "$E2E_WORK/$c" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
  e2e_wait_for "1 TUNs" 15 || e2e_fail "$c: the browser did not show the collection"
  e2e_send Down
  e2e_wait_for "JUKEBOX file," 10 || e2e_fail "$c: the browser did not reach the collection"
  e2e_send Enter
  e2e_check "$c: jukebox shows ${COUNTER[$c]}" e2e_wait_for "${COUNTER[$c]}" 10
  e2e_check "$c: jukebox plays ${LINE[$c]}" e2e_wait_for "${LINE[$c]}" 10
  if [ "$c" = gap ]; then
    e2e_check "gap: song 3 follows the empty song 2" e2e_wait_for "Song 3 of 3" 20
    e2e_check "gap: song 3 plays its line" e2e_wait_for gfegfegfe 10
  fi
  faults_jukebox_quit || e2e_fail "$c: Escape did not end jukebox"
  e2e_check "$c: jukebox status 0" [ "$E2E_EXIT_STATUS" = 0 ]
done

for c in "${CASES[@]}"; do
  e2e_start "$E2E_WORK/$c" MELOTAR_AUDIO=none -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
  e2e_wait_for "Test Music:" 15 || e2e_fail "$c: notedesk did not show its main form"
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "$c: the File menu did not open"
  e2e_send -l o
  e2e_wait_for "Open File..." 5 || e2e_fail "$c: the file-open form did not show"
  e2e_send M-o
  e2e_check "$c: notedesk lists ${ENTRY[$c]}" e2e_wait_for "${ENTRY[$c]}" 10
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "$c: the File menu did not open again"
  e2e_send -l x
  e2e_wait_exit 10 || e2e_fail "$c: Exit did not end notedesk"
done

# --- no regular file --------------------------------------------------------
HOSTILE="$E2E_WORK/hostile"
mkdir -p "$HOSTILE/x.tun"
mkfifo "$HOSTILE/fifo.tun"
ln -s /dev/zero "$HOSTILE/zero.tun"
# Entries: .., x.tun (a directory), fifo.tun, zero.tun.
e2e_start "$HOSTILE" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "2 TUNs" 15 || e2e_fail "the browser did not count the FIFO and the link"
e2e_send Down Down Enter
e2e_check "a FIFO is named, not opened" e2e_wait_for "Can't read fifo.tun: not a regular file" 5
e2e_send Down Enter
e2e_check "a link to /dev/zero is named, not read" e2e_wait_for "Can't read zero.tun: not a regular file" 5
e2e_send Up Up Enter
e2e_check "a directory named x.tun is entered" e2e_wait_for "No TUNs" 5
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "the browser did not end on Escape"
e2e_check "no file chosen: the message for it" e2e_wait_for "You must select a file. (error 1)" 2

# notedesk lists regular files only, so each one turns into something else
# while the file-open form shows it.
printf '; $SONG TITLE 1 Plain\r\n' >"$HOSTILE/y.tun"
e2e_start "$HOSTILE" MELOTAR_AUDIO=none -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" 15 || e2e_fail "notedesk did not show its main form"
for kind in fifo zero directory; do
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "$kind: the File menu did not open"
  e2e_send -l o
  e2e_wait_for "Open File..." 5 || e2e_fail "$kind: the file-open form did not show"
  e2e_wait_for "y.tun" 5 || e2e_fail "$kind: y.tun is not listed"
  rm -rf "$HOSTILE/y.tun"
  case $kind in
    fifo) mkfifo "$HOSTILE/y.tun" ;;
    zero) ln -s /dev/zero "$HOSTILE/y.tun" ;;
    directory) mkdir "$HOSTILE/y.tun" ;;
  esac
  e2e_send M-o
  e2e_check "notedesk, $kind: a message box" e2e_wait_for "Error in program!" 5
  e2e_send Enter
  e2e_check "notedesk, $kind: the box closes, no hang" e2e_wait_gone "Error in program!" 5
  rm -rf "$HOSTILE/y.tun"
  printf '; $SONG TITLE 1 Plain\r\n' >"$HOSTILE/y.tun"
done
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open at the end"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"

# --- a name made of escape sequences, in every closing message ---------------
EVIL=$'x\e]2;PWNED\a\e[2J.tun'
SHOWN='x?]2;PWNED??[2J.tun'
mkdir -p "$E2E_WORK/evil-empty" "$E2E_WORK/evil-link"
printf '; Melotar File v1.0\r\n; $SONGS BEGIN\r\n; $SONGS END\r\n' >"$E2E_WORK/evil-empty/$EVIL"
ln -s nowhere "$E2E_WORK/evil-link/$EVIL"
for c in empty link; do
  e2e_start "$E2E_WORK/evil-$c" MELOTAR_AUDIO=none -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
  e2e_wait_for "1 TUNs" 15 || e2e_fail "evil $c: the browser did not show the file"
  e2e_send Down
  e2e_wait_for "PWNED" 5 || e2e_fail "evil $c: the browser did not reach the file"
  e2e_send Enter
  # The browser stays and its message row names the file, its escapes
  # shown as stand-ins, never sent to the terminal.
  e2e_check "evil $c: the browser says why it cannot play the file" e2e_wait_for "$SHOWN" 10
  e2e_check "evil $c: the title of the terminal stays" [ "$(e2e_pane_flag pane_title)" != PWNED ]
  faults_jukebox_quit || e2e_fail "evil $c: Escape did not end jukebox"
  e2e_check "evil $c: the screen was not cleared" e2e_wait_for "$E2E_NORMAL_MARK" 2
done

# --- notedesk with a title of 20 MB: the notes keep their spacing -----------
if command -v python3 >/dev/null 2>&1; then
  HUGE="$E2E_WORK/huge"
  mkdir -p "$HUGE"
  python3 - "$HUGE/huge.tun" <<'PY'
import sys
with open(sys.argv[1], "wb") as out:
    out.write(b"; $TITLE " + b"t" * (20 * 1024 * 1024) + b"\r\n; $SONG TITLE 1 One\r\n")
PY
  WAV="$E2E_WORK/huge.wav"
  e2e_start "$HUGE" "MELOTAR_AUDIO=wav:$WAV" -- "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
  e2e_wait_for "Test Music:" 15 || e2e_fail "huge title: notedesk did not show its main form"
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "huge title: the File menu did not open"
  e2e_send -l o
  e2e_wait_for "Open File..." 5 || e2e_fail "huge title: the file-open form did not show"
  e2e_send M-o
  e2e_wait_for "1. One" 20 || e2e_fail "huge title: the collection did not load"
  e2e_send_text "cdefgab"
  e2e_send M-t
  e2e_wait_for "Current line: cdefgab" 10 || e2e_fail "huge title: the test line did not play"
  sleep 1
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || e2e_fail "huge title: the File menu did not open again"
  e2e_send -l x
  e2e_wait_exit 10 || e2e_fail "huge title: Exit did not end notedesk"
  e2e_check "huge title: each note of the test line sounds its 27 ticks, 30 apart" \
    python3 "$(dirname "$0")/notedesk_wav_notes.py" "$WAV" --spacing 30 --expect 523:27 587:27 659:27 699:27 784:27 880:27 988:27
else
  echo "SKIP part: python3 is needed for the 20 MB title"
fi
e2e_pass
