#!/bin/bash
# jukebox's browser on a folder of real worlds, one of them without music
# (XPUZZLE.ZZT), and a ZIP whose one world is damaged: each world's row names
# its songs; Enter on the world without music and on the damaged member keeps
# the browser and says why; a world of 101 songs then plays with its song
# grid inside the rows it is given.
# Usage: browser_real_worlds_test.sh PATH-TO-JUKEBOX SHARED-DIR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
WORLDS="$2/worlds"
e2e_require_programs "$JUKEBOX"
for world in XPUZZLE.ZZT TOWN.ZZT CAVES.ZZT MONSTER.SZT enigma.zzt; do
  [ -f "$WORLDS/$world" ] || { echo "SKIP: no shared world at $WORLDS/$world"; exit 77; }
done
command -v python3 >/dev/null || { echo "SKIP: python3 is needed to make the ZIP"; exit 77; }
e2e_require_tmux

DIR="$E2E_WORK/Worlds"
mkdir -p "$DIR"
cp "$WORLDS"/*.ZZT "$WORLDS"/*.zzt "$WORLDS"/*.SZT "$DIR"/
# TOWN.ZZT as the one member of a ZIP, its deflated data damaged part way.
python3 - "$WORLDS/TOWN.ZZT" "$DIR/broken.zip" <<'PY'
import sys, zipfile
town, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(town, "BIG.ZZT")
data = bytearray(open(out, "rb").read())
start = data.find(b"BIG.ZZT") + 7 + 2000
for k in range(start, start + 64):
    data[k] ^= 0x5A
open(out, "wb").write(bytes(data))
PY
pane_has() { e2e_capture | grep -qF -- "$1"; }
browser_stays() { pane_has "File Selection"; }
# Home ends a name typed before; then the first letters of the next one.
jump_to() { e2e_send Home; e2e_send_text "$1"; }

e2e_start "$DIR" "MELOTAR_AUDIO=none" -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" 10 || e2e_fail "the browser did not show"
jump_to tow
e2e_check "TOWN.ZZT's row names its songs" e2e_wait_for "TOWN.ZZT: ZZT world, 23 songs, 73959 bytes." 5
jump_to ca
e2e_check "CAVES.ZZT's row names its songs" e2e_wait_for "CAVES.ZZT: ZZT world, 22 songs, " 5
jump_to mo
e2e_check "MONSTER.SZT's row names its songs" e2e_wait_for "MONSTER.SZT: Super ZZT world, 53 songs, " 5
jump_to xp
e2e_check "XPUZZLE.ZZT's row says it holds no music" e2e_wait_for "XPUZZLE.ZZT: ZZT world, no music, " 5
e2e_send Enter
e2e_check "Enter on XPUZZLE.ZZT says why nothing plays" e2e_wait_for "XPUZZLE.ZZT holds no music" 5
e2e_check "the browser stays after XPUZZLE.ZZT" browser_stays

jump_to br
e2e_wait_for "broken.zip: ZIP archive" 5 || e2e_fail "the damaged ZIP is not listed"
e2e_send Enter
e2e_wait_for "1 world in broken.zip" 5 || e2e_fail "the damaged ZIP did not open"
e2e_send Down
e2e_check "the damaged member's row says it cannot be read" e2e_wait_for "BIG.ZZT: ZZT world, 73959 bytes, unreadable." 5
e2e_send Enter
e2e_check "Enter on the damaged member says why" e2e_wait_for "Can't read BIG.ZZT: " 5
e2e_check "the browser stays after the damaged member" browser_stays
e2e_send Up Enter
e2e_wait_for "broken.zip: ZIP archive" 5 || e2e_fail ".. did not lead out of the ZIP"

jump_to en
e2e_wait_for "enigma.zzt: ZZT world, 101 songs, " 5 || e2e_fail "enigma.zzt's row does not name its songs"
e2e_send Enter
e2e_wait_for "Song 1 of 101" 15 || e2e_fail "a world of 101 songs does not play"
# Rows 12 to 15 of the main box, between the music line and the grid's six
# rows, hold no song number; the title row is the title's.
no_numbers_above_the_grid() {
  local row
  for row in 12 13 14 15; do
    e2e_row "$row" | cut -c5-59 | grep -q '[0-9]' && return 1
  done
  return 0
}
e2e_check "the song grid keeps to its rows" no_numbers_above_the_grid
e2e_check "the title row is the title's" pane_has "Song Title: "
e2e_send End
e2e_check "End goes to the last song" e2e_wait_for "Song 101 of 101" 5
e2e_check "the grid still keeps to its rows" no_numbers_above_the_grid
e2e_send q
e2e_wait_exit 10 || e2e_fail "q did not end jukebox"
e2e_pass
