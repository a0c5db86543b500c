#!/usr/bin/env bash
# scripts/layer-check on one-file trees: each case puts one include into one
# folder and expects the check to pass, or to fail naming the file and the
# header. Usage: layer_check_test.sh SOURCE-DIR
set -u
SOURCE="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/melotar-layers.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# folder|include line|expected: "pass", or a text the failure must print
cases=(
  'music|#include <vector>|pass'
  'music|#include <dirent.h>|src/music may not include <dirent.h>'
  'music|#include <sys/mman.h>|src/music may not include <sys/mman.h>'
  'music|#include <poll.h>|src/music may not include <poll.h>'
  'music|  #  include <fstream>|src/music may not include <fstream>'
  'music|#include "platform/FileAccess.h"|src/music may not include src/platform'
  'music| # include "platform/FileAccess.h"|src/music may not include src/platform'
  'music|#include "dirent.h"|src/music may not include "dirent.h"'
  'world|#include "music/Extractor.h"|pass'
  'world|#include <archive.h>|pass'
  'world|#include <FLAC/stream_encoder.h>|src/world may not include <FLAC/stream_encoder.h>'
  'sound|#include <FLAC/stream_encoder.h>|pass'
  'sound|#include <FLACX/stream_encoder.h>|src/sound may not include <FLACX/stream_encoder.h>'
  'terminal|#include <poll.h>|pass'
  'jukebox|#include "notedesk/Studio.h"|src/jukebox may not include src/notedesk'
  'melotar|#include <CLI/CLI.hpp>|pass'
  'common|#include <filesystem>|src/common may not include <filesystem>'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r folder include expected <<<"$entry"
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts" "$work/tree/src/$folder" "$work/tree/src/melotar/render"
  cp "$SOURCE/scripts/layer-check" "$work/tree/scripts/"
  printf '%s\n' "$include" >"$work/tree/src/$folder/One.cpp"
  output=$(bash "$work/tree/scripts/layer-check" 2>&1)
  status=$?
  if [ "$expected" = pass ]; then
    [ "$status" = 0 ] && continue
  elif [ "$status" != 0 ] && [[ "$output" == *"src/$folder/One.cpp:1: $expected"* ]]; then
    continue
  fi
  echo "FAIL: $folder: $include: expected '$expected', got status $status: $output"
  failures=$((failures + 1))
done
[ "$failures" = 0 ] || exit 1
echo "layer_check_test: ${#cases[@]} cases passed"
