#!/bin/bash
# Worlds and ZIP archives played straight from the players: a folder with a
# world, a ZIP of two worlds and a TUN file. jukebox's browser lists all
# three and names each row's kind; Enter on the world plays its songs named
# by board and object; N and Delete leave the world as it was; the ZIP opens
# as a tree of folders and one of its worlds plays; `jukebox GAME.ZIP` opens
# it so, and L after a world of it returns to it;
# `notedesk WORLD` lists the titled songs.
# Usage: worlds_players_test.sh PATH-TO-JUKEBOX PATH-TO-NOTEDESK SHARED-DIR SAMPLES-DIR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
NOTEDESK="$2"
WORLDS="$3/worlds"
SAMPLES="$4"
e2e_require_programs "$JUKEBOX" "$NOTEDESK"
for world in TOWN.ZZT CITY.ZZT DEMO.ZZT; do
  [ -f "$WORLDS/$world" ] || { echo "SKIP: no shared world at $WORLDS/$world"; exit 77; }
done
command -v python3 >/dev/null || { echo "SKIP: python3 is needed to make the ZIP"; exit 77; }
e2e_require_tmux

GAMES="$E2E_WORK/Games"
mkdir -p "$GAMES"
cp "$WORLDS/TOWN.ZZT" "$GAMES/TOWN.ZZT"
cp "$SAMPLES/ballads.tun" "$GAMES/ballads.tun"
# CITY in a folder of the archive, DEMO at its top.
python3 - "$WORLDS" "$GAMES/games.zip" <<'PY'
import sys, zipfile
worlds, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(worlds + "/CITY.ZZT", "city/CITY.ZZT")
    z.write(worlds + "/DEMO.ZZT", "DEMO.ZZT")
PY
sum_before=$(md5sum "$GAMES/TOWN.ZZT" "$GAMES/games.zip")
unchanged() { [ "$(md5sum "$GAMES/TOWN.ZZT" "$GAMES/games.zip")" = "$sum_before" ]; }
pane_has() { e2e_capture | grep -qF -- "$1"; }

e2e_start "$GAMES" "MELOTAR_AUDIO=none" -- "$JUKEBOX" || e2e_fail "tmux could not start jukebox"
e2e_wait_for "File Selection" 10 || e2e_fail "the browser did not show"
e2e_check "the TUN file is listed" pane_has "ballads.tun"
e2e_check "the ZIP is listed" pane_has "games.zip"
e2e_check "the world is listed" pane_has "TOWN.ZZT"
e2e_check "the count names the worlds and ZIPs" pane_has "1 TUNs, 2 worlds/ZIPs"
e2e_send Down Down
e2e_check "the ZIP's row names its kind and size" \
  e2e_wait_for "games.zip: ZIP archive, $(stat -c %s "$GAMES/games.zip") bytes." 5
e2e_send Down
e2e_check "the world's row names its kind, songs and size" e2e_wait_for "TOWN.ZZT: ZZT world, 23 songs, 73959 bytes." 5
e2e_send DC
e2e_check "Delete refuses a world" e2e_wait_for "Only TUN files are deleted here" 5
e2e_send Enter
e2e_wait_for "Song Title: Room One: Town of ZZT" 15 || e2e_fail "the world does not play its first song by name"
e2e_check "the collection's title is the world's name" pane_has "Title: TOWN"
e2e_check "the songs of the world" pane_has "Song 1 of 23"
e2e_send n
e2e_check "N explains how to name a world's songs" e2e_wait_for "Songs of a world are named in a TUN file" 5
e2e_check "N names the command" pane_has "melotar extract --titles"
e2e_send x
e2e_wait_gone "Songs of a world are named" 5 || e2e_fail "the N message did not go"
e2e_check "N and Delete left the world and the ZIP unchanged" unchanged

e2e_send l
e2e_wait_for "File Selection" 10 || e2e_fail "Load did not show the browser"
e2e_send Down Down Enter
e2e_wait_for "2 worlds in games.zip" 5 || e2e_fail "the ZIP did not open like a folder"
e2e_check "the archive's folder is listed as a directory" pane_has "city"
e2e_send Down
e2e_check "the folder's row says it is one" e2e_wait_for "city: directory" 5
e2e_send Enter
e2e_check "Enter opens the folder" e2e_wait_for "1 world in games.zip/city" 5
e2e_send Down
e2e_check "a member's row names its kind and songs" e2e_wait_for "CITY.ZZT: ZZT world, " 5
e2e_send DC
e2e_check "Delete refuses a world in an archive" e2e_wait_for "Only TUN files are deleted here" 5
e2e_send Up Enter
e2e_check ".. climbs to the archive's top" e2e_wait_for "2 worlds in games.zip" 5
e2e_send Up Enter
e2e_check ".. then goes back to the folder holding the ZIP" e2e_wait_for "1 TUNs, 2 worlds/ZIPs" 5
e2e_check "the ZIP left is highlighted" e2e_wait_for "games.zip: ZIP archive" 5
e2e_send Enter
e2e_wait_for "2 worlds in games.zip" 5 || e2e_fail "the ZIP did not open again"
e2e_send Down Down Enter
e2e_wait_for "Song Title: Objects: An Object" 15 || e2e_fail "a world of the ZIP does not play"
e2e_check "its title is its world's name" pane_has "Title: DEMO"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_check "the world and the ZIP are unchanged" unchanged

e2e_start "$E2E_WORK" "MELOTAR_AUDIO=none" -- "$JUKEBOX" Games/games.zip || e2e_fail "tmux could not start jukebox"
e2e_check "jukebox GAME.ZIP lists its worlds" e2e_wait_for "2 worlds in games.zip" 10
e2e_send Down Down Enter
e2e_wait_for "Song Title: Objects: An Object" 15 || e2e_fail "a world of jukebox GAME.ZIP does not play"
e2e_send l
e2e_check "L returns to the ZIP" e2e_wait_for "2 worlds in games.zip" 10
e2e_check "L highlights the world that played" e2e_wait_for "DEMO.ZZT: ZZT world, " 5
e2e_send Home Enter
e2e_check ".. leads to the folder that holds the ZIP" e2e_wait_for "1 TUNs, 2 worlds/ZIPs" 5
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"

e2e_start "$GAMES" "MELOTAR_AUDIO=none" -- "$NOTEDESK" TOWN.ZZT || e2e_fail "tmux could not start notedesk"
e2e_wait_for "1. Room One: Town of ZZT" 10 || e2e_fail "notedesk WORLD does not list the titled songs"
e2e_check "the list's title is the world's name" pane_has "Title: TOWN"
e2e_check "song 2 by its object" pane_has "2. Armory: guardian"
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open"
e2e_send -l o
e2e_wait_for "Open File..." 5 || e2e_fail "the file-open form did not show"
e2e_check "the Open form lists the world" pane_has "TOWN.ZZT"
e2e_check "the Open form lists the ZIP" pane_has "games.zip"
e2e_send Escape
e2e_send M-f
e2e_wait_for "Save As..." 5 || e2e_fail "the File menu did not open again"
e2e_send -l x
e2e_wait_exit 10 || e2e_fail "Exit did not end notedesk"
e2e_check "the world and the ZIP are unchanged" unchanged
e2e_pass
