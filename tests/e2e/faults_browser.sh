#!/bin/bash
# The jukebox browser and notedesk's file-open form in directories that fight
# back: one that cannot be read, one that cannot be entered, a symbolic link
# that points at itself and one that points at its own directory, names in
# UTF-8 (shown in CP437 glyphs, a stand-in where there is none), names that
# are not UTF-8, names longer than a column, and a
# directory of 1,000 entries. The screen layout must hold (25 rows of 80
# cells), every entry must be reachable, odd names must open, and the
# terminal must come back. As root the programs run as an unprivileged user,
# since permission bits do not stop root.
# Usage: faults_browser.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK
set -u
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/faults_lib.sh"
JUKEBOX="$1"
NOTEDESK="$2"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
e2e_require_tmux
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

chmod 755 "$E2E_WORK"
# The unreadable directories must be opened up again before they can go.
trap 'chmod -R u+rwx "$E2E_WORK" 2>/dev/null; e2e_cleanup' EXIT
PERMISSIONS=1
if ! PREFIX="$(faults_unprivileged_prefix)"; then
  PREFIX=""
  PERMISSIONS=0
  echo "SKIP part: running as root without setpriv, so unreadable directories are readable; those checks are left out"
fi
# shellcheck disable=SC2206
RUN=($PREFIX)

ODD="$E2E_WORK/Odd"
mkdir -p "$ODD/Locked" "$ODD/Unread"
faults_tun "$ODD/A very long name for a collection of tunes.tun" 1 50 tcdefg Long
faults_tun "$ODD/$(printf 'bad-\xff\xfe.tun')" 1 50 tcdefg Bytes
faults_tun "$ODD/Ünïcödé.tun" 1 50
faults_tun "$ODD/日本語の歌.tun" 1 50 tcdefg Nihon
faults_tun "$ODD/🎵🎶.tun" 1 50
faults_tun "$ODD/Unread/hidden.tun" 1 5
ln -s loop.tun "$ODD/loop.tun"
ln -s . "$ODD/up"
chmod 000 "$ODD/Locked"
chmod 311 "$ODD/Unread"
# Not writable at first, for the hand-off file check below.
chmod 555 "$ODD"

MANY="$E2E_WORK/Many"
mkdir -p "$MANY"
python3 - "$MANY" <<'PY'
import os, sys
base = sys.argv[1]
for k in range(500):
    os.mkdir(os.path.join(base, "D%03d" % k))
    with open(os.path.join(base, "T%03d.tun" % k), "wb") as out:
        out.write(b"; Melotar File v1.0\r\n; $TITLE Set%d\r\n; $SONGS BEGIN\r\n; $SONG 1\r\n" % k
                  + b"tcdefg\r\n" * 50 + b"; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n")
PY
chmod 777 "$MANY"

# No name broke the layout: no row is wider than 80 cells, and rows FROM to
# TO (those that end in a drawn cell) are exactly 80; for jukebox the two
# cells right of the listing area (columns 58, 59 of rows 5 to 18) are blank.
layout_holds() {
  e2e_capture | python3 -c '
import sys
program, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rows = sys.stdin.read().split("\n")[:25]
bad = [(i + 1, len(r)) for i, r in enumerate(rows) if len(r) > 80 or (first <= i + 1 <= last and len(r) != 80)]
if program == "jukebox":
    bad += [(n, rows[n - 1][57:59]) for n in range(5, 19) if rows[n - 1][57:59] != "  "]
if bad: print("layout broken (row, width or cells):", bad, file=sys.stderr)
sys.exit(1 if bad else 0)' "$@"
}
# pane_cells ROW COL LENGTH: LENGTH cells of the pane from (ROW, COL).
pane_cells() {
  e2e_capture | python3 -c '
import sys
row, col, length = map(int, sys.argv[1:4])
rows = sys.stdin.read().split("\n")
print(rows[row - 1][col - 1:col - 1 + length].ljust(length))' "$1" "$2" "$3"
}
# jukebox_entry K: the 12 cells of browser entry K (column 1, K <= 14).
jukebox_entry() { pane_cells $((4 + $1)) 8 12; }

# --- jukebox in the odd directory -----------------------------------------
# Entries: .. Locked Unread up, then A-very-long, bad-, loop.tun, Ünïcödé,
# 日本語の歌, 🎵🎶 (bytes compared unsigned).
e2e_start "$ODD" MELOTAR_AUDIO=none -- "${RUN[@]}" "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "6 TUNs" 15 || e2e_fail "the browser did not count the six TUN files"
e2e_check "jukebox odd names: layout holds" layout_holds jukebox 1 24
e2e_check "a long name is cut to its column with a tilde" [ "$(jukebox_entry 5)" = "A very long~" ]
e2e_check "a UTF-8 name shows its CP437 glyphs" [ "$(jukebox_entry 8)" = "Ünïcödé.tun " ]
e2e_check "bytes that are not UTF-8 show as cells" [ "$(jukebox_entry 6)" = "bad- ■.tun  " ]
e2e_check "characters without a glyph show a stand-in" [ "$(jukebox_entry 10)" = "??.tun      " ]
if [ $PERMISSIONS = 1 ]; then
  e2e_send Down Down Enter
  e2e_check "an unreadable directory says so" e2e_wait_for "Can't list this directory: Permission denied" 5
  e2e_check "an unreadable directory lists only its parent" e2e_wait_for "No TUNs" 5
  e2e_send Enter
  e2e_wait_for "6 TUNs" 5 || e2e_fail "\"..\" did not lead back from the unreadable directory"
  e2e_send Down Enter
  e2e_check "a directory that cannot be entered says so" e2e_wait_for "Can't enter Locked: Permission denied" 5
  e2e_check "and the listing stays" e2e_wait_for "6 TUNs" 5
fi
e2e_send Down Down Down Down
e2e_check "the info row shows the long name, cut inside the box" \
  e2e_wait_for "A very long name for a col~: JUKEBOX file," 5
e2e_send Down
e2e_check "the info row of a name that is not UTF-8" e2e_wait_for "bad- ■.tun: JUKEBOX file," 5
e2e_send Down
e2e_check "a looping link has no size" e2e_wait_for "loop.tun: size unknown" 5
e2e_send Down Down
e2e_wait_for "?????.tun: JUKEBOX file," 5 || e2e_fail "the Japanese name was not reached"
e2e_check "jukebox odd names: layout holds on the info row" layout_holds jukebox 1 24
e2e_send Enter
e2e_wait_for "Song 1 of 1" 10 || e2e_fail "the file with a UTF-8 name did not open"
e2e_check "and it is the right collection" e2e_wait_for "Title: Nihon" 5
faults_jukebox_press l "6 TUNs" || e2e_fail "Load did not bring the browser back"
e2e_send Down Down Down Down Down
e2e_wait_for "bad- ■.tun: JUKEBOX file," 5 || e2e_fail "the name that is not UTF-8 was not reached"
e2e_send Enter
e2e_wait_for "Song 1 of 1" 10 || e2e_fail "the file with a name that is not UTF-8 did not open"
e2e_check "and it is the right collection" e2e_wait_for "Title: Bytes" 5
faults_jukebox_press l "6 TUNs" || e2e_fail "Load did not bring the browser back"
e2e_send Down Down Down Down Down Down
e2e_wait_for "loop.tun: size unknown" 5 || e2e_fail "the looping link was not reached"
e2e_send Enter
e2e_check "the looping link: the browser stays and its message row says why" \
  e2e_wait_for "Can't play loop.tun: Path/File access error" 10
faults_jukebox_quit || e2e_fail "Escape did not end jukebox after the looping link"
e2e_check "the looping link: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
faults_check_restored "the looping link"

# --- jukebox among 1,000 entries -------------------------------------------
e2e_start "$MANY" MELOTAR_AUDIO=none -- "${RUN[@]}" "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "500 TUNs" 15 || e2e_fail "the browser did not count 500 TUN files"
# shellcheck disable=SC2046
e2e_send $(printf 'Right %.0s' $(seq 75))
e2e_check "Right reaches the last of 1,001 entries" e2e_wait_for "T499.tun: JUKEBOX file," 15
e2e_check "jukebox 1,000 entries: layout holds" layout_holds jukebox 1 24
e2e_send Left
e2e_check "Left goes back one column" e2e_wait_for "T485.tun: JUKEBOX file," 5
e2e_send Right Enter
e2e_check "the last entry opens" e2e_wait_for "Title: Set499" 10
faults_jukebox_quit || e2e_fail "Escape did not end jukebox"
e2e_check "1,000 entries: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
faults_check_restored "jukebox 1,000 entries"

# --- notedesk's file-open form in the odd directory ------------------------
open_form() {
  e2e_send M-f
  e2e_wait_for "Save As..." 5 || return 1
  e2e_send -l o
  e2e_wait_for "Open File..." 5
}
e2e_start "$ODD" MELOTAR_AUDIO=none -- "${RUN[@]}" "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" 15 || e2e_fail "notedesk did not show its main form"
open_form || e2e_fail "the file-open form did not show"
e2e_check "the file list shows a name that is not UTF-8" e2e_wait_for "bad- ■.tun" 5
e2e_check "the file list shows a UTF-8 name in its glyphs" e2e_wait_for "Ünïcödé.tun" 5
e2e_check "the looping link is not a file to open" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'loop.tun'"
e2e_check "the chosen long name is cut to the label" e2e_wait_for "│A very long name for a collection  │" 5
e2e_check "notedesk odd names: layout holds" layout_holds notedesk 1 25
# The current directory may not be writable for this user: the hand-off
# file then goes to the runtime or temporary folder, and Ok still opens.
e2e_send M-o
e2e_check "the long name opens" e2e_wait_for "Title: Long" 10
e2e_check "Ok opened without a message" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF 'Error in program!'"
chmod 777 "$ODD"
open_form || e2e_fail "the file-open form did not show again"
e2e_send M-f Down Down Down
e2e_wait_for "│?????.tun" 5 || e2e_fail "the Japanese name was not chosen"
e2e_send M-o
e2e_check "the UTF-8 name opens" e2e_wait_for "Title: Nihon" 10
open_form || e2e_fail "the file-open form did not show a third time"
if [ $PERMISSIONS = 1 ]; then
  # The directory list: / tmp melotar-e2e.* Odd, then Locked Unread up.
  e2e_send M-d Down Enter
  e2e_check "a directory that cannot be entered leaves the list" e2e_wait_for "    Locked" 5
  e2e_send Down Enter
  e2e_check "an unreadable directory leaves the list" e2e_wait_for "    Unread" 5
  e2e_check "the files stay listed" e2e_wait_for "bad- ■.tun" 5
  e2e_check "notedesk unreadable: layout holds" layout_holds notedesk 1 25
fi
e2e_send Escape
e2e_wait_gone "Open File..." 5 || e2e_fail "Escape did not close the file-open form"
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "notedesk odd names: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
faults_check_restored "notedesk odd names"
e2e_check "no hand-off file left behind" [ ! -e "$ODD/lala.tmp" ]

# --- notedesk's file-open form among 1,000 entries -------------------------
e2e_start "$MANY" MELOTAR_AUDIO=none -- "${RUN[@]}" "$NOTEDESK" || e2e_fail "tmux could not start notedesk"
e2e_wait_for "Test Music:" 15 || e2e_fail "notedesk did not show its main form"
open_form || e2e_fail "the file-open form did not show"
e2e_send M-f End
e2e_check "End reaches the last of 500 files" e2e_wait_for "│T499.tun" 5
e2e_check "notedesk 1,000 entries: layout holds" layout_holds notedesk 1 25
e2e_send M-o
e2e_check "the last file opens" e2e_wait_for "Title: Set499" 10
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "notedesk 1,000 entries: status 0" [ "$E2E_EXIT_STATUS" = 0 ]
faults_check_restored "notedesk 1,000 entries"
e2e_pass
