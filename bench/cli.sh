#!/usr/bin/env bash
# melotar's two speed figures:
#  1. `melotar extract` over 1,000 worlds (copies of the shared worlds under
#     new names) against running tunemine once per world with its answers
#     piped in, in the same run: the ratio of wall times, the threads melotar
#     used and the cores it kept busy (CPU time / wall time). The outputs of
#     both are compared, generation date and time aside.
#  2. `melotar render` speed as a multiple of real time, for each translator,
#     on the largest collection extracted from the shared worlds.
#
#   bash bench/cli.sh [bin dir]    (default: build/bin; use a Release build)
#
# Everything goes to a temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
melotar=$bin/melotar
tunemine=$bin/tunemine
for program in "$melotar" "$tunemine"; do
  [ -x "$program" ] || { echo "not found: $program (run make build)" >&2; exit 1; }
done
shared=$(realpath ../shared/worlds 2>/dev/null || true)
[ -d "$shared" ] || { echo "no shared worlds at ../shared/worlds" >&2; exit 1; }
count=${WORLDS:-1000}

work=$(mktemp -d /tmp/melotar-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/worlds" "$work/ours" "$work/theirs"

mapfile -t sources < <(find "$shared" -maxdepth 1 -type f -iname '*.zzt' | sort)
for ((i = 0; i < count; i++)); do
  source=${sources[i % ${#sources[@]}]}
  name=$(basename "$source")
  cp "$source" "$work/worlds/$(printf 'W%04d_%s' "$i" "$name")"
done
echo "worlds: $count copies of ${#sources[@]} shared worlds ($(du -sh "$work/worlds" | cut -f1))"

seconds_now() { date +%s.%N; }

# melotar, all worlds in one run; bash's time gives wall, user and system time.
TIMEFORMAT='%R %U %S'
{ time "$melotar" extract -d "$work/ours" "$work"/worlds/* >"$work/summary" ; } 2>"$work/times"
read -r melotar_wall melotar_user melotar_sys <"$work/times"
melotar_cpu=$(echo "$melotar_user + $melotar_sys" | bc -l)
echo "melotar extract: $(cat "$work/summary")"

# tunemine, once per world, answers piped in.
start=$(seconds_now)
for world in "$work"/worlds/*; do
  name=$(basename "$world")
  title=${name%.*}
  printf '%s\n%s\n%s\n\n' "$world" "$work/theirs/$title.tun" "$title" | "$tunemine" >/dev/null
done
end=$(seconds_now)
tunemine_wall=$(echo "$end - $start" | bc -l)

different=0
for theirs in "$work"/theirs/*.tun; do
  ours=$work/ours/$(basename "$theirs")
  if ! cmp -s <(grep -av '^; \$GEN' "$theirs") <(grep -av '^; \$GEN' "$ours"); then
    different=$((different + 1))
  fi
done

printf 'extract: melotar %.3f s, tunemine x%d %.3f s, ratio %.1fx faster; cores busy %.2f of %d; outputs differing: %d\n' \
  "$melotar_wall" "$count" "$tunemine_wall" "$(echo "$tunemine_wall / $melotar_wall" | bc -l)" \
  "$(echo "$melotar_cpu / $melotar_wall" | bc -l)" "$(nproc)" "$different"

# Render speed on the collection with the most music.
largest=$(ls -S "$work"/ours/*.tun | sed -n 1p)
for choice in "" "--translator studio" "--engine zzt"; do
  out=$work/render.wav
  start=$(seconds_now)
  # shellcheck disable=SC2086
  "$melotar" render "$largest" -o "$out" $choice >/dev/null
  end=$(seconds_now)
  wall=$(echo "$end - $start" | bc -l)
  # 16-bit mono: data bytes / 2 / rate; the rate sits at byte 24 of the header.
  sound=$(python3 -c "import sys,struct; d=open(sys.argv[1],'rb').read(); r=struct.unpack('<I',d[24:28])[0]; print((len(d)-44)/2/r)" "$out")
  printf 'render %-20s %s: %.1f s of sound in %.3f s = %.0fx real time\n' "${choice:-(jukebox)}" \
    "$(basename "$largest")" "$sound" "$wall" "$(echo "$sound / $wall" | bc -l)"
done
