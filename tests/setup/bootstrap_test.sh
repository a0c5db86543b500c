#!/usr/bin/env bash
# scripts/bootstrap against a made-up package database: fake dpkg-query, id,
# apt-cache and apt-get on a PATH of their own, so no real package is touched.
# Each case: the installed packages, the set asked for, whether we are root;
# then the exit status, the packages reported missing and what apt-get got.
set -u
bootstrap="$1/scripts/bootstrap"
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-bootstrap.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

everything="g++ cmake make pkg-config libncurses-dev libsdl2-dev libasound2-dev libsndfile1-dev libflac-dev nettle-dev libcli11-dev libarchive-dev libtag1-dev
clang clang-tidy clang-format libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev tmux valgrind python3 dpkg-dev file debhelper build-essential pulseaudio pulseaudio-utils sox flac vorbis-tools opus-tools mpg123 ffmpeg lintian mandoc fish zsh emscripten chromium chromium-driver"

# installed: lines "PACKAGE [PROVIDES]" installed, or "rc PACKAGE" removed
# with its configuration left; uid; candidates: names apt-cache offers.
run_case() { # name set uid installed candidates
  local name=$1 set=$2 uid=$3 installed=$4 candidates=$5
  local bin="$work/$name/bin"
  mkdir -p "$bin"
  for tool in awk sed tr grep cat; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  if [ "$installed" != "NO-DPKG" ]; then
    printf '%s\n' "$installed" | while read -r first rest; do
      [ -z "$first" ] && continue
      if [ "$first" = rc ]; then echo "rc  $rest "; else echo "ii  $first $rest"; fi
    done >"$work/$name/db"
    printf '#!/bin/bash\ncat %q\n' "$work/$name/db" >"$bin/dpkg-query"
  fi
  printf '#!/bin/bash\necho %s\n' "$uid" >"$bin/id"
  printf '#!/bin/bash\ncase " %s " in *" $2 "*) echo "  Candidate: 1.0";; *) echo "  Candidate: (none)";; esac\n' \
    "$candidates" >"$bin/apt-cache"
  printf '#!/bin/bash\n[ "$1" = update ] || echo "$*" >>%q\n' "$work/$name/apt-get" >"$bin/apt-get"
  chmod +x "$bin"/*
  PATH="$bin" /bin/bash "$bootstrap" $set >"$work/$name/out" 2>&1
  echo $? >"$work/$name/status"
}

# An empty fragment asks for no output at all.
expect() { # name status apt-get-arguments output-fragment
  local name=$1 status=$2 apt=$3 fragment=$4 got_apt="" output_ok=true
  [ -f "$work/$name/apt-get" ] && got_apt=$(cat "$work/$name/apt-get")
  local got_status
  got_status=$(cat "$work/$name/status")
  if [ -z "$fragment" ]; then
    [ -s "$work/$name/out" ] && output_ok=false
  else
    grep -qF -- "$fragment" "$work/$name/out" || output_ok=false
  fi
  if [ "$got_status" != "$status" ] || [ "$got_apt" != "$apt" ] || ! $output_ok; then
    echo "FAIL $name: status $got_status (want $status), apt-get [$got_apt] (want [$apt])," \
      "output [$fragment] wanted, got:"
    sed 's/^/  | /' "$work/$name/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

all_but() { printf '%s\n' $everything | grep -v -x -E "$1"; }

run_case complete "" 1000 "$everything" ""
expect complete 0 "" ""

# The older compiler-rt name, and a package that only provides a wanted name.
run_case alternatives "" 1000 "$(all_but 'libclang-rt-dev|libncurses-dev')
libclang-rt-14-dev
libncurses6-dev libtinfo-dev (= 6.4), libncurses-dev (= 6.4)" ""
expect alternatives 0 "" ""

# Removed with its configuration left is not installed.
run_case removed "" 1000 "$(all_but tmux)
rc tmux" ""
expect removed 1 "" "apt-get install -y --no-install-recommends tmux"

run_case not_root test 1000 "$(all_but 'tmux|libclang-rt-dev')" ""
expect not_root 1 "" "Missing Debian packages: libclang-rt-dev|libclang-rt-14-dev tmux"

# The build set does not ask for the test tools.
run_case build_set build 1000 "$(all_but 'tmux|clang|libgtest-dev')" ""
expect build_set 0 "" ""

run_case deb_set deb 1000 "$(all_but 'tmux|clang|dpkg-dev')" ""
expect deb_set 1 "" "Missing Debian packages: dpkg-dev"

run_case build_set_missing build 1000 "$(all_but 'libsdl2-dev|tmux')" ""
expect build_set_missing 1 "" "Missing Debian packages: libsdl2-dev"

# As root, each alternative installs the first name the archive offers.
run_case root "" 0 "$(all_but 'tmux|libclang-rt-dev')" "libclang-rt-14-dev tmux"
expect root 0 "install -y -qq --no-install-recommends libclang-rt-14-dev tmux" "Installing the missing packages"

run_case root_newer "" 0 "$(all_but 'libclang-rt-dev')" "libclang-rt-dev libclang-rt-14-dev"
expect root_newer 0 "install -y -qq --no-install-recommends libclang-rt-dev" "Installing the missing packages: libclang-rt-dev|libclang-rt-14-dev"

# Without dpkg-query nothing can be checked: nothing is installed, the build goes on.
run_case no_dpkg "" 0 NO-DPKG "tmux"
expect no_dpkg 0 "" "dpkg-query not found"

run_case bad_set nonsense 0 "$everything" ""
expect bad_set 2 "" "usage: scripts/bootstrap [build|deb|web|test]"

[ $failures -eq 0 ] && echo PASS || { echo "$failures case(s) failed"; exit 1; }
