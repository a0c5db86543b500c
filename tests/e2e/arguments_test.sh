#!/bin/bash
# The command lines of the four programs, without a terminal: --help,
# --version and an unknown option (exit status, first line, stream), and
# tunemine given one, three and all four of its answers as arguments.
# Usage: arguments_test.sh SOURCE-DIR BIN-DIR
set -u
SOURCE="$1"
BIN="$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-arguments.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(melotar VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# program | argument | status | stream the first line is on | first line (a prefix)
while IFS='|' read -r program argument status stream first; do
  [ -z "$program" ] && continue
  "$BIN/$program" "$argument" </dev/null >"$work/out" 2>"$work/err"
  got=$?
  other=err
  [ "$stream" = err ] && other=out
  line=$(head -n 1 "$work/$stream")
  [ "$got" = "$status" ] || fail "$program $argument: exit status $got, not $status"
  [[ "$line" == "$first"* ]] || fail "$program $argument: first line on std$stream is [$line], not [$first...]"
  [ -s "$work/$other" ] && fail "$program $argument: std$other is not empty: $(head -c 200 "$work/$other")"
  [ "$stream" = err ] && [ "$(wc -l <"$work/err")" != 1 ] && fail "$program $argument: the error is not one line"
done <<TABLE
jukebox|--help|0|out|Usage: jukebox [DIR | FILE.TUN | WORLD | GAME.ZIP
notedesk|--help|0|out|Usage: notedesk [FILE.TUN | WORLD | GAME.ZIP]
tunemine|--help|0|out|Usage: tunemine [WORLD [OUT [SET-NAME [MIN-LENGTH]]]]
melotar|--help|0|out|Usage: melotar COMMAND [OPTIONS]
jukebox|--version|0|out|jukebox $version
notedesk|--version|0|out|notedesk $version
tunemine|--version|0|out|tunemine $version
melotar|--version|0|out|melotar $version
jukebox|--bogus|2|err|jukebox: unknown option '--bogus'
notedesk|-x|2|err|notedesk: unknown option '-x'
tunemine|--bogus|2|err|tunemine: unknown option '--bogus'
melotar|--bogus|2|err|melotar: 
TABLE

# The four helps share one layout: the usage line, a blank line, what the
# program does, an "Options:" section with the same two rows, lines of at
# most 79 columns.
for program in jukebox notedesk tunemine melotar; do
  "$BIN/$program" --help </dev/null >"$work/out" 2>&1
  [ "$(sed -n 2p "$work/out")" = "" ] || fail "$program --help: no blank line after the usage line"
  grep -qx "Options:" "$work/out" || fail "$program --help: no Options: section"
  grep -qE '^  -h, --help +Show this help and exit$' "$work/out" || fail "$program --help: no -h, --help row"
  grep -qE '^      --version +Show the version and exit$' "$work/out" || fail "$program --help: no --version row"
  awk 'length > 79 { exit 1 }' "$work/out" || fail "$program --help: a line is longer than 79 columns"
done

# jukebox and notedesk take one argument; the error comes before any screen.
for program in jukebox notedesk; do
  "$BIN/$program" a b </dev/null >"$work/out" 2>"$work/err"
  [ $? = 2 ] || fail "$program a b: not exit status 2"
  grep -qx "$program: too many arguments, from 'b' on (see $program --help)" "$work/err" || fail "$program a b: $(cat "$work/err")"
done
# --favourites stands alone; with another argument it is a usage error that
# names it, not an unknown option.
for args in "--favourites x.tun" "x.tun --favourites" "--favourites --favourites"; do
  # shellcheck disable=SC2086
  "$BIN/jukebox" $args </dev/null >"$work/out" 2>"$work/err"
  [ $? = 2 ] || fail "jukebox $args: not exit status 2"
  grep -qx "jukebox: --favourites takes no other argument (see jukebox --help)" "$work/err" ||
    fail "jukebox $args: $(cat "$work/err")"
done
"$BIN/jukebox" "$work/none.tun" </dev/null >"$work/out" 2>"$work/err"
[ $? = 1 ] || fail "jukebox with a missing file: not exit status 1"
grep -qx "jukebox: $work/none.tun: No such file or directory" "$work/err" || fail "jukebox missing file: $(cat "$work/err")"

# tunemine: the given answers are not asked; the piped ones answer the rest,
# and a spare line past them is never needed.
world="$SOURCE/samples/SAMPLE.ZZT"
tun="$work/out.tun"
check_tunemine() { # name title-line then: the program's words
  local name=$1 title=$2
  shift 2
  rm -f "$tun"
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ $status = 0 ] || fail "tunemine $name: exit status $status: $(cat "$work/err")"
  grep -q "Complete." "$work/out" || fail "tunemine $name: no Complete.: $(cat "$work/out")"
  grep -qF -- "$title" "$tun" 2>/dev/null || fail "tunemine $name: no [$title] in the TUN file"
  grep -q '^; \$SONG 4' "$tun" 2>/dev/null || fail "tunemine $name: the sample's four songs are not all there"
}
check_tunemine "one argument" "; \$TITLE Piped" bash -c "printf '%s\nPiped\n\n' '$tun' | '$BIN/tunemine' '$world'"
check_tunemine "three arguments" "; \$TITLE Three, given" bash -c "printf '\n' | '$BIN/tunemine' '$world' '$tun' 'Three, given'"
check_tunemine "four arguments, no input" "; \$TITLE Four" "$BIN/tunemine" "$world" "$tun" Four 6 </dev/null
grep -qF "Minimum line length? 6" "$work/out" || fail "tunemine four arguments: the length is not shown"
grep -qF "Press enter" "$work/out" && fail "tunemine four arguments: the length was asked"

rm -f "$tun"
"$BIN/tunemine" "$world" "$tun" Four six </dev/null >"$work/out" 2>"$work/err"
[ $? = 2 ] || fail "tunemine with MIN-LENGTH six: not exit status 2"
[ -s "$work/out" ] && fail "tunemine with MIN-LENGTH six: it started the dialogue"
[ -e "$tun" ] && fail "tunemine with MIN-LENGTH six: a TUN file was written"
grep -qF "tunemine: MIN-LENGTH 'six': must be a whole number" "$work/err" || fail "tunemine six: $(cat "$work/err")"

[ $failures = 0 ] && echo PASS || { echo "$failures failure(s)"; exit 1; }
