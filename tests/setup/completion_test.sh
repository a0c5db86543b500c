#!/usr/bin/env bash
# The bash completion of melotar, driven as bash drives it (COMP_WORDS,
# COMP_CWORD, then the completion function) against the built melotar, in a
# folder of a few files. Each case: the words typed so far, what is offered.
# Usage: completion_test.sh SOURCE-DIR PATH-TO-MELOTAR
set -u
SOURCE="$1"
MELOTAR="$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.tun B.TUN c.wav d.flac e.ZZT f.zip notes.txt
mkdir Tunes
# shellcheck source=/dev/null
source "$SOURCE/completions/melotar"

failures=0
offered() { # words...: prints the offers, one a line, sorted
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _melotar
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}
check() { # expected | words...
  local expected=$1
  shift
  local got
  got=$(offered "$MELOTAR" "$@")
  if [ "$got" = "$expected" ]; then echo "ok   melotar $*"; else
    echo "FAIL melotar $*: offered [$got], not [$expected]"
    failures=$((failures + 1))
  fi
}

check "--help --version extract info line render" ""
check "render" re
check "--translator" render a.tun --tr
check "jukebox studio" render a.tun --translator ""
check "zzt" line cde --engine ""
check "B.TUN Tunes a.tun" render ""
check "Tunes c.wav d.flac" render a.tun -o ""
check "Tunes e.ZZT f.zip" extract ""
check "Tunes" extract -d ""
check "B.TUN Tunes a.tun e.ZZT f.zip" info ""
check "--force" extract --fo
check "" render a.tun --song ""
check "" line ""

[ $failures = 0 ] && echo PASS || { echo "$failures failure(s)"; exit 1; }
