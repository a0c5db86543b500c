#!/usr/bin/env bash
# The Debian source package: dpkg-buildpackage -us -uc -b on a copy of the
# sources builds the package that make deb (cpack) builds, file for file;
# lintian -I --pedantic finds nothing to say on the binary package nor on the
# source package made from a clean copy; debian/copyright is the project's
# copyright file.
# Usage: debian_package_test.sh SOURCE-DIR BUILD-DIR
set -u
SOURCE="$1"
BUILD="$2"
for tool in dpkg-buildpackage dh lintian cpack git; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing (scripts/bootstrap deb installs it)"; exit 77; }
done
git -C "$SOURCE" rev-parse >/dev/null 2>&1 || { echo "SKIP: the sources are not a git checkout"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-debian.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
version=$(sed -n 's/^project(melotar VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")

# A copy of what git holds, as a source package would ship it.
copy() { # folder
  mkdir -p "$1"
  (cd "$SOURCE" && git ls-files -z | xargs -0 tar cf -) | tar xf - -C "$1"
}

cmp -s "$SOURCE/debian/copyright" "$SOURCE/packaging/copyright" ||
  fail "debian/copyright is not packaging/copyright"
grep -qx "melotar ($version) unstable; urgency=medium" "$SOURCE/debian/changelog" ||
  fail "debian/changelog does not begin with version $version"

copy "$work/binary/melotar-$version"
(cd "$work/binary/melotar-$version" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b \
  >"$work/build.log" 2>&1) || fail "dpkg-buildpackage failed: $(tail -5 "$work/build.log")"
dh_deb=$(ls "$work"/binary/melotar_"$version"_*.deb 2>/dev/null | head -n 1)
(cd "$work" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  fail "cpack failed: $(tail -5 "$work/cpack.log")"
cpack_deb=$(ls "$work"/cpack/melotar_"$version"_*.deb 2>/dev/null | head -n 1)
if [ -n "$dh_deb" ] && [ -n "$cpack_deb" ]; then
  files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort; }
  differ=$(diff <(files "$cpack_deb") <(files "$dh_deb"))
  [ -z "$differ" ] && echo "ok   the two packages hold the same files" ||
    fail "make deb's package (<) and dpkg-buildpackage's (>) differ: $differ"
  for field in Package Version Section Architecture; do
    [ "$(dpkg-deb -f "$cpack_deb" "$field")" = "$(dpkg-deb -f "$dh_deb" "$field")" ] ||
      fail "the packages differ in $field"
  done
  said=$(lintian -I --pedantic "$dh_deb" 2>&1 | grep -v 'running with root privileges')
  [ -z "$said" ] && echo "ok   lintian -I --pedantic on the binary package: nothing" || fail "lintian: $said"
else
  fail "a package is missing: [$dh_deb] [$cpack_deb]"
fi

copy "$work/source/melotar-$version"
(cd "$work/source" && dpkg-source -b "melotar-$version" >"$work/source.log" 2>&1) ||
  fail "dpkg-source -b failed: $(tail -5 "$work/source.log")"
said=$(lintian -I --pedantic "$work/source/melotar_$version.dsc" 2>&1 | grep -v 'running with root privileges')
[ -z "$said" ] && echo "ok   lintian -I --pedantic on the source package: nothing" || fail "lintian (source): $said"

[ $failures = 0 ] && echo PASS || { echo "$failures failure(s)"; exit 1; }
