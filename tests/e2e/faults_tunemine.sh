#!/bin/bash
# tunemine writing where it cannot: to a device that is always full, into a
# full file system of its own (root only), and into a directory that its user
# may not write (as an unprivileged user). Each time the error routine's
# message shows, the status is 1 and the world file is byte for byte as it
# was. Answers are piped in, so no terminal is needed.
# Usage: faults_tunemine.sh PATH-TO-TUNEMINE
set -u
source "$(dirname "$0")/faults_lib.sh"
TUNEMINE="$1"
[ -x "$TUNEMINE" ] || { echo "no tunemine at $TUNEMINE"; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is needed to write the fixtures"; exit 77; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/melotar-faults.XXXXXX")"
chmod 755 "$WORK"
trap 'faults_unmount_all; chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT

# A world with enough music to need more than one write buffer.
make_world() {
  python3 - "$1" <<'PY'
import sys
with open(sys.argv[1], "wb") as out:
    out.write(b"\x00\x01\xffZZT")
    for k in range(5000):
        out.write(b"\r#play tcdefgabagfedc%d\r@obj\r" % k)
PY
}

# run_case NAME DIR WORLD OUTPUT MESSAGE [PREFIX...]: runs tunemine in DIR
# with the answers WORLD, OUTPUT, a set name and the default length.
run_case() {
  local name="$1" dir="$2" world="$3" output="$4" message="$5"
  shift 5
  local before after log status
  before="$(faults_hash "$dir/$world")"
  log="$WORK/$name.log"
  (cd "$dir" && printf '%s\n%s\nFaults\n\n' "$world" "$output" | timeout 60 "$@" "$TUNEMINE" >"$log" 2>&1)
  status=$?
  after="$(faults_hash "$dir/$world")"
  check "$name: status 1 (was $status)" [ "$status" = 1 ]
  check "$name: the message \"$message\"" grep -qxF -- "$message" "$log"
  check "$name: the message follows an empty line" [ -z "$(grep -B1 -xF -- "$message" "$log" | head -n 1)" ]
  check "$name: the world file is untouched" [ "$before" = "$after" ]
  [ ${#FAILURES[@]} -eq 0 ] || { echo "--- $name output ---"; cat "$log"; }
}

# 1. A device (one that is always full) is refused as output.
mkdir -p "$WORK/plain"
make_world "$WORK/plain/world.zzt"
run_case "a device as output" "$WORK/plain" world.zzt /dev/full "Error: Bad filename."

# 2. A file system that fills up part way through the output; the world
# file lives on it too.
if faults_full_tmpfs "$WORK/small" 1024; then
  make_world "$WORK/small/world.zzt"
  # Room for the header and part of the songs (about 100 KB), not for all.
  world_kib=$(( ($(stat -c %s "$WORK/small/world.zzt") + 4095) / 4096 * 4 ))
  dd if=/dev/zero of="$WORK/small/.filler" bs=1024 count=$((1024 - world_kib - 32)) 2>/dev/null
  run_case "file system full" "$WORK/small" world.zzt out.tun "Disk full, can't continue."
  # The output appears whole or not at all: no file cut short, no temporary file left.
  check "file system full: no output file cut short" [ ! -e "$WORK/small/out.tun" ]
  check "file system full: no temporary file left" \
    bash -c '! ls -A "$1" | grep -q "^\.out\.tun\.part-"' _ "$WORK/small"
else
  echo "SKIP part: a small tmpfs needs root (mount -t tmpfs); the full device case stands for it"
  SKIPPED+=("tmpfs")
fi

# 3. A directory its user may not write.
mkdir -p "$WORK/locked"
make_world "$WORK/locked/world.zzt"
chmod 755 "$WORK/locked"
chmod 644 "$WORK/locked/world.zzt"
chmod 555 "$WORK/locked"
if prefix="$(faults_unprivileged_prefix)"; then
  # shellcheck disable=SC2086
  run_case "directory not writable" "$WORK/locked" world.zzt out.tun "Internal error 70 " $prefix
  check "directory not writable: no output file" [ ! -e "$WORK/locked/out.tun" ]
else
  echo "SKIP part: running as root without setpriv, so permission bits cannot stop a write"
  SKIPPED+=("permissions")
fi

faults_report
