#!/usr/bin/env bash
# What an installation puts on disk: `cmake --install` (what make install
# runs) with a prefix and DESTDIR into a scratch folder gives exactly the
# expected files, and the installed programs and manual pages carry the
# project's version; then the Debian package from CPack: its control file
# (runtime libraries only), its contents, and an install and removal with
# dpkg in a scratch root.
# Usage: install_test.sh SOURCE-DIR BUILD-DIR
set -u
SOURCE="$1"
BUILD="$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
version=$(sed -n 's/^project(melotar VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")

# The files of an installation, relative to its prefix.
expected_files() {
  printf '%s\n' bin/jukebox bin/melotar bin/notedesk bin/tunemine \
    share/bash-completion/completions/jukebox share/bash-completion/completions/melotar \
    share/bash-completion/completions/notedesk share/bash-completion/completions/tunemine share/doc/melotar/README.md.gz \
    share/doc/melotar/changelog.gz share/doc/melotar/copyright \
    share/fish/vendor_completions.d/jukebox.fish share/fish/vendor_completions.d/melotar.fish \
    share/fish/vendor_completions.d/notedesk.fish share/fish/vendor_completions.d/tunemine.fish \
    share/fish/vendor_functions.d/__melotar_files.fish \
    share/zsh/vendor-completions/_jukebox share/zsh/vendor-completions/_melotar \
    share/zsh/vendor-completions/_notedesk share/zsh/vendor-completions/_tunemine \
    share/man/man1/jukebox.1.gz share/man/man1/melotar.1.gz share/man/man1/notedesk.1.gz share/man/man1/tunemine.1.gz
  (cd "$SOURCE/samples" && find . -type f | sed 's|^\./|share/melotar/samples/|')
}
expected_files | sort >"$work/expected"

DESTDIR="$work/stage" cmake --install "$BUILD" --prefix /opt/melotar >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -3 "$work/install.log")"
(cd "$work/stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$work/installed"
diff <(sed 's|^|opt/melotar/|' "$work/expected") "$work/installed" >"$work/diff" ||
  fail "installed files differ from the expected list (- expected, + installed):$(echo; cat "$work/diff")"

prefix="$work/stage/opt/melotar"
for program in jukebox notedesk tunemine melotar; do
  [ -x "$prefix/bin/$program" ] || { fail "$program is not installed as a program"; continue; }
  [ "$("$prefix/bin/$program" --version </dev/null 2>&1 | head -n 1)" = "$program $version" ] ||
    fail "installed $program --version is not '$program $version'"
  page="$work/$program.1"
  gzip -dc "$prefix/share/man/man1/$program.1.gz" >"$page" || fail "$program.1.gz is not gzip"
  head -n 1 "$page" | grep -qF "\"melotar $version\"" || fail "$program.1 does not name version $version: $(head -n 1 "$page")"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -qx "\.SH $section\|\.SH \"$section\"" "$page" || fail "$program.1 has no $section section"
  done
  if command -v mandoc >/dev/null 2>&1; then
    lint=$(mandoc -Tlint -W style "$page" 2>&1)
    [ -z "$lint" ] || fail "$program.1 is not clean under mandoc -Tlint: $lint"
  else
    echo "SKIP part: mandoc is missing, so $program.1 is not linted"
  fi
  if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
  fi
done
for program in jukebox notedesk tunemine; do
  grep -q '^\.SH KEYS\|^\.SH OPTIONS' "$work/$program.1" || fail "$program.1 lists no options or keys"
  grep -q 'MELOTAR_AUDIO\|NO_COLOR' "$work/$program.1" || fail "$program.1 names no environment"
done
cmp -s "$prefix/share/melotar/samples/classics.tun" "$SOURCE/samples/classics.tun" || fail "the samples are not installed as they are"

# --- the Debian package --------------------------------------------------
if ! command -v dpkg-deb >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
  echo "SKIP part: dpkg-deb or dpkg-shlibdeps is missing (Debian's dpkg-dev), so the package is not built"
else
  (cd "$work" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(tail -5 "$work/cpack.log")"
  deb=$(ls "$work"/packages/melotar_"$version"_*.deb 2>/dev/null | head -n 1)
  if [ -z "$deb" ]; then
    fail "no melotar_${version}_*.deb was made"
  else
    control=$(dpkg-deb -f "$deb")
    grep -qx "Package: melotar" <<<"$control" || fail "control: not package melotar"
    grep -qx "Version: $version" <<<"$control" || fail "control: not version $version"
    depends=$(dpkg-deb -f "$deb" Depends)
    [ -n "$depends" ] || fail "control: no Depends"
    grep -q 'libc6' <<<"$depends" || fail "control: Depends lacks the C library: $depends"
    grep -q -- '-dev\b' <<<"$depends" && fail "control: Depends names a development package: $depends"
    # Each library the player and melotar link comes from a package that Depends names.
    for library in ncursesw SDL2 sndfile asound FLAC tag; do
      soname=$(ldd "$BUILD/bin/jukebox" "$BUILD/bin/melotar" | grep -o "lib$library[^ ]*\.so[^ ]*" | head -n 1)
      owner=$(dpkg -S "*/$soname" 2>/dev/null | cut -d: -f1 | head -n 1)
      if [ -z "$owner" ]; then
        fail "no Debian package holds $soname ($library)"
      # (or the package that a flavour of it, such as libtag1v5-vanilla,
      # is a part of: the one its symbols file names)
      elif ! grep -qE "(^|, )$owner( |,|$)" <<<"$depends" && ! grep -qE "(^|, )${owner%-*}( |,|$)" <<<"$depends"; then
        fail "control: Depends lacks $owner, which holds $soname"
      fi
    done
    grep -qE '^Maintainer: .+ <[^@ ]+@[^> ]+>$' <<<"$control" || fail "control: the Maintainer has no address"
    if command -v lintian >/dev/null 2>&1; then
      errors=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep '^E:')
      [ -z "$errors" ] && echo "ok   lintian finds no error" || fail "lintian: $errors"
    else
      echo "SKIP part: lintian is missing, so the package is not checked by it"
    fi
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/contents"
    diff <(sed 's|^|usr/|' "$work/expected") "$work/contents" >"$work/diff" ||
      fail "package contents differ from the expected list:$(echo; cat "$work/diff")"

    if [ "$(id -u)" = 0 ]; then
      root="$work/root"
      mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
      touch "$root/var/lib/dpkg/status"
      # The scratch root has none of the libraries, so their check is waived.
      dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 ||
        fail "dpkg -i into a scratch root failed: $(tail -3 "$work/dpkg.log")"
      (cd "$root" && find usr \( -type f -o -type l \) | sort) >"$work/unpacked"
      diff <(sed 's|^|usr/|' "$work/expected") "$work/unpacked" >/dev/null || fail "dpkg -i did not unpack the expected files"
      dpkg --root="$root" --log=/dev/null -r melotar >>"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(tail -3 "$work/dpkg.log")"
      left=$(cd "$root" && find . -path ./var -prune -o ! -name . -print)
      [ -z "$left" ] && echo "ok   the package installs and removes cleanly" || fail "dpkg -r left: $left"
    else
      echo "SKIP part: not root, so dpkg does not install the package into a scratch root"
    fi
  fi
fi

[ $failures = 0 ] && echo PASS || { echo "$failures failure(s)"; exit 1; }
