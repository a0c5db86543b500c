#!/bin/bash
# Favourites across worlds: F in jukebox copies the song playing of a world
# into the favourites file ($XDG_DATA_HOME/melotar/favourites.tun) under
# "World: Board: object"; with the world deleted, `jukebox --favourites`
# still plays it; F while the favourites play takes the song out of them.
# Usage: favourites_test.sh PATH-TO-JUKEBOX SHARED-DIR
set -u
source "$(dirname "$0")/harness.sh"
JUKEBOX="$1"
WORLDS="$2/worlds"
e2e_require_programs "$JUKEBOX"
[ -f "$WORLDS/TOWN.ZZT" ] || { echo "SKIP: no shared world at $WORLDS/TOWN.ZZT"; exit 77; }
e2e_require_tmux

GAMES="$E2E_WORK/Games"
DATA="$E2E_WORK/data"
FAVOURITES="$DATA/melotar/favourites.tun"
mkdir -p "$GAMES"
cp "$WORLDS/TOWN.ZZT" "$GAMES/TOWN.ZZT"
pane_has() { e2e_capture | grep -qF -- "$1"; }

e2e_start "$GAMES" "MELOTAR_AUDIO=none" "XDG_DATA_HOME=$DATA" -- "$JUKEBOX" --favourites ||
  e2e_fail "tmux could not start jukebox"
e2e_wait_exit 10 || e2e_fail "--favourites without favourites did not end"
e2e_check "no favourites yet is said" e2e_wait_for "no favourites yet" 5

e2e_start "$GAMES" "MELOTAR_AUDIO=none" "XDG_DATA_HOME=$DATA" -- "$JUKEBOX" TOWN.ZZT ||
  e2e_fail "tmux could not start jukebox"
e2e_wait_for "Song Title: Room One: Town of ZZT" 15 || e2e_fail "the world does not play"
e2e_send Right
e2e_wait_for "Song Title: Armory: guardian" 10 || e2e_fail "the second song did not play"
e2e_send f
e2e_check "F says what it added" e2e_wait_for "Favourite 1: TOWN: Armory: guardian" 5
e2e_send x
e2e_wait_gone "Favourite 1:" 5 || e2e_fail "the favourite's message did not go"
e2e_check "the favourites file holds the song under its title" \
  grep -q "; \$SONG TITLE 1 TOWN: Armory: guardian" "$FAVOURITES"
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"

rm "$GAMES/TOWN.ZZT"
e2e_start "$GAMES" "MELOTAR_AUDIO=none" "XDG_DATA_HOME=$DATA" -- "$JUKEBOX" --favourites ||
  e2e_fail "tmux could not start jukebox"
e2e_check "the favourites play without the world" e2e_wait_for "Song Title: TOWN: Armory: guardian" 15
e2e_check "under their own title" pane_has "Title: Favourites"
e2e_send f
e2e_check "F takes the song out of the favourites" e2e_wait_for "Song 1 is out of the favourites" 5
e2e_send x
e2e_send Escape
e2e_wait_exit 10 || e2e_fail "Escape did not end jukebox"
e2e_check "the favourites file holds no song now" bash -c "! grep -q 'SONG 1' '$FAVOURITES'"
e2e_pass
