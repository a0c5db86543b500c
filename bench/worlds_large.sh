#!/usr/bin/env bash
# Time and peak memory (maximum resident set size, /usr/bin/time -f %M) of
# melotar on the largest worlds and archives a user may meet:
#  1. `info --json` on a world of 32,768 boards (about 50 MB), each with an
#     object that plays: placing the lines is linear in lines and boards.
#  2. `info --json` and `extract --titles` on a world at the 64 MB limit made
#     of bound objects (a long program and a thousand copies bound to it on
#     every board): the goal is under 64 MB of memory.
#  3. `info` and `extract` with -j 1 and one job per core on a ZIP64 archive
#     of MEMBERS members (100,000 unless set), each a small world: time
#     linear in the members, memory flat.
#  4. `render --split` of every world of an archive of 10,000 members to
#     MIDI files: one walk over the archive for all its worlds.
#  5. `info` on an archive of 65,535 directory entries sharing one local
#     header of 1 MB of music: read once.
#
#   bash bench/worlds_large.sh [bin dir]    (default: build/bin; a Release build)
#
# Everything goes to a temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
bin=$(realpath "${1:-build/bin}")
melotar=$bin/melotar
[ -x "$melotar" ] || { echo "not found: $melotar (run make build)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
members=${MEMBERS:-100000}
cores=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-worlds.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$source_dir/tests/world" "$work" "$members" <<'PY'
import os, struct, sys
sys.path.insert(0, sys.argv[1])
import crafted_zips as cz
work, members = sys.argv[2], int(sys.argv[3])

def board(title, stats, programs):
    """A ZZT board: the title, empty floor, the information, then the status
    elements (x, y, program length) and the programs after each."""
    body = bytes([len(title)]) + title + bytes(50 - len(title))
    body += bytes([250, 0, 0]) * 6                       # 1,500 tiles of empty floor
    body += bytes(86)
    body += struct.pack("<h", len(stats) - 1)
    for (x, y, length), program in zip(stats, programs):
        body += bytes([x, y]) + bytes(21) + struct.pack("<h", length) + bytes(8) + program
    return struct.pack("<H", len(body)) + body

def world(name, boards):
    head = struct.pack("<hh", -1, len(boards) - 1) + bytes(25) + bytes([len(name)]) + name
    return head + bytes(512 - len(head)) + b"".join(boards)

music = b"@band\r" + b"#play tcdefgab+c-bagfedc\r" * 50
many = [board(b"Board %d" % i, [(30, 12, 0), (10, 5, len(music))], [b"", music]) for i in range(32768)]
with open(os.path.join(work, "BOARDS.ZZT"), "wb") as f:
    f.write(world(b"BOARDS", many))

# Each board: a program of 30,000 bytes and 1,000 copies bound to it.
leader = (b"@leader\r" + b"#play cdefgab\r" * 2200)[:30000]
stats = [(30, 12, 0), (1, 1, len(leader))] + [(2 + i % 58, 2 + i // 58, -1) for i in range(1000)]
programs = [b"", leader] + [b""] * 1000
one = board(b"Copies", stats, programs)
with open(os.path.join(work, "BOUND.ZZT"), "wb") as f:
    f.write(world(b"BOUND", [one] * ((64 << 20) // len(one) - 1)))

small = world(b"SMALL", [board(b"Hall", [(30, 12, 0), (10, 5, 40)], [b"", b"@organ\r#play cdefgab\r#play gfedcba\r\r\r\r"])])
cz.write_zip(os.path.join(work, "render.zip"), [cz.Member("R%05d.ZZT" % i, small) for i in range(10000)])
cz.write_zip(os.path.join(work, "many.zip"), [cz.Member("W%06d.ZZT" % i, small) for i in range(members)],
             zip64_end=True)
loud = world(b"LOUD", [board(b"Hall", [(30, 12, 0), (10, 5, 30000)], [b"", leader])])
first = cz.Member("LOUD.ZZT", loud * 32)
cz.write_zip(os.path.join(work, "shared.zip"), [first] + cz.sharing(first, 65534))
PY

peak() {  # peak MB and wall seconds of a command, its output thrown away
  /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null 2>&1 || true
  read -r kb seconds < <(tail -n 1 "$work/time")  # after "Command exited with ..."
  printf 'peak %7.1f MB  %6.2f s' "$(echo "$kb / 1024" | bc -l)" "$seconds"
}

size() { du -h "$1" | cut -f1; }
echo "info --json, 32,768 boards ($(size "$work/BOARDS.ZZT")):  $(peak "$melotar" info --json "$work/BOARDS.ZZT")"
echo "info --json, bound objects ($(size "$work/BOUND.ZZT")):   $(peak "$melotar" info --json "$work/BOUND.ZZT")"
mkdir -p "$work/out"
echo "extract --titles, bound objects:       $(peak "$melotar" extract -f --titles -d "$work/out" "$work/BOUND.ZZT")"
echo "ZIP64 archive of $members members ($(size "$work/many.zip")), $cores cores:"
echo "  info                                 $(peak "$melotar" info "$work/many.zip")"
for jobs in 1 "$cores"; do
  rm -rf "$work/out" && mkdir "$work/out"
  printf '  extract -j %-3s                       %s\n' "$jobs" "$(peak "$melotar" extract -q -j "$jobs" -d "$work/out" "$work/many.zip")"
done
echo "  (files written: $(find "$work/out" -name '*.tun' | wc -l))"
rm -rf "$work/out" && mkdir "$work/out"
echo "render --split of 10,000 worlds ($(size "$work/render.zip")) to MIDI: $(peak "$melotar" render -q --split -o "$work/out/{world}-{n}.mid" "$work/render.zip")"
echo "  (files written: $(find "$work/out" -name '*.mid' | wc -l))"
echo "65,535 entries on one local header ($(size "$work/shared.zip")): $(peak "$melotar" info "$work/shared.zip")"
