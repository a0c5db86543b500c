#!/usr/bin/env bash
# The bash completions of the four programs, driven as bash drives them
# (COMP_WORDS, COMP_CWORD, then the completion function) with the built
# programs on PATH, in a folder of a few files. Every option that melotar's
# --help lists is completed after: a flag must leave the command's file
# names to complete, an option with a value its own values.
# Usage: completion_test.sh SOURCE-DIR BIN-DIR
set -u
SOURCE="$1"
BIN="$2"
export PATH="$BIN:$PATH"
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.tun B.TUN c.wav d.flac e.ZZT f.zip g.ogg h.opus i.MP3 j.mid k.szt notes.txt
mkdir Tunes
for program in melotar jukebox notedesk tunemine; do
  # shellcheck source=/dev/null
  source "$SOURCE/completions/$program"
done

failures=0
offered() { # function words...: prints the offers, sorted, on one line
  local function=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}
check() { # expected | program words...
  local expected=$1 program=$2
  shift 2
  local got
  got=$(offered "_$program" "$program" "$@")
  if [ "$got" = "$expected" ]; then echo "ok   $program $*"; else
    echo "FAIL $program $*: offered [$got], not [$expected]"
    failures=$((failures + 1))
  fi
}

check "--help --version extract help info join line render" melotar ""
check "render" melotar re
check "extract info join line render" melotar help ""
check "--translator" melotar render a.tun --tr
check "--force" melotar extract --fo
check "" melotar line ""

# The options a command's help lists: the names at the start of each row.
help_options() {
  melotar "$1" --help | sed -n '/^Options:/,$p' | grep -E '^  -[^ -]|^      --' |
    sed -E 's/^ +//; s/  .*//; s/,//g' | tr ' ' '\n' | grep '^-'
}

# What follows each option of each command: a flag leaves the command's
# files (FILES), a value option its values. Every option the help lists
# must be here.
tuns="B.TUN Tunes a.tun"
declare -A files=([info]="$tuns Tunes e.ZZT f.zip k.szt" [render]="$tuns Tunes e.ZZT f.zip k.szt" [line]="" [extract]="Tunes e.ZZT f.zip k.szt")
files[info]=$(tr ' ' '\n' <<<"${files[info]}" | sort -u | tr '\n' ' ' | sed 's/ $//')
files[render]=${files[info]}
outputs="Tunes c.wav d.flac g.ogg h.opus i.MP3 j.mid"
declare -A after=(
  [--json]=FILES [-q]=FILES [--quiet]=FILES [-v]=FILES [--verbose]=FILES [-f]=FILES [--force]=FILES
  [--split]=FILES [-r]=FILES [--recursive]=FILES [--titles]=FILES [--exact]=FILES
  [-o]="$outputs" [--output]="$outputs" [-d]=Tunes [--directory]=Tunes
  [-t]="flac mid mp3 ogg opus wav" [--type]="flac mid mp3 ogg opus wav"
  [--translator]="jukebox notedesk studio" [--engine]=zzt
  [-s]="" [--song]="" [--rate]="" [--quality]="" [-j]="" [--jobs]="" [--min-length]="" [--volume]=""
)
for command in info render line extract; do
  options=$(help_options "$command")
  [ -n "$options" ] || { echo "FAIL melotar $command --help lists no options"; failures=$((failures + 1)); }
  for option in $options; do
    case $option in -h | --help | --version) continue ;; esac
    if [ -z "${after[$option]+set}" ]; then
      echo "FAIL melotar $command $option: not in this test's table"
      failures=$((failures + 1))
      continue
    fi
    expected=${after[$option]}
    [ "$expected" = FILES ] && expected=${files[$command]}
    check "$expected" melotar "$command" "$option" ""
  done
done
# A flag between a value option and the file, and a value already given.
check "${files[render]}" melotar render -o out.ogg --split ""
check "${files[render]}" melotar render --quality 5 -f ""
check "${files[info]}" melotar info --json -q ""

# fish, where it is installed: the same table through its completions.
if command -v fish >/dev/null 2>&1; then
  fish_offered() { # command line typed so far
    fish --no-config -c "set -p fish_function_path '$SOURCE'/completions/fish/functions; for f in '$SOURCE'/completions/fish/*.fish; source \$f; end; complete -C '$1'" 2>&1 |
      cut -f1 | sed 's|/$||' | sort | tr '\n' ' ' | sed 's/ $//'
  }
  fish_check() { # expected | command line
    local got
    got=$(fish_offered "$2")
    if [ "$got" = "$1" ]; then echo "ok   fish: $2"; else
      echo "FAIL fish: $2: offered [$got], not [$1]"
      failures=$((failures + 1))
    fi
  }
  for command in info render line extract; do
    options=$(help_options "$command")
    fish_check "$(sort <<<"$options" | tr '\n' ' ' | sed 's/ $//')" "melotar $command -"
    for option in $options; do
      case $option in -h | --help | --version) continue ;; esac
      [ -n "${after[$option]+set}" ] || continue
      expected=${after[$option]}
      [ "$expected" = FILES ] && expected=${files[$command]}
      fish_check "$expected" "melotar $command $option "
    done
  done
  fish_check "extract help info join line render" "melotar "
  fish_check "B.TUN Tunes a.tun e.ZZT f.zip k.szt" "jukebox "
  fish_check "B.TUN Tunes a.tun e.ZZT k.szt" "notedesk "
  fish_check "B.TUN Tunes a.tun" "tunemine e.ZZT "
else
  echo "SKIP part: fish is missing, so its completions are not tried"
fi

check "--help --version" jukebox --
check "B.TUN Tunes a.tun e.ZZT f.zip k.szt" jukebox ""
check "" jukebox a.tun ""
check "B.TUN Tunes a.tun e.ZZT k.szt" notedesk ""
check "Tunes e.ZZT k.szt" tunemine ""
check "B.TUN Tunes a.tun" tunemine e.ZZT ""
check "" tunemine e.ZZT out.tun ""

[ $failures = 0 ] && echo PASS || { echo "$failures failure(s)"; exit 1; }
