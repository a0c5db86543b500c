#!/bin/bash
# SIGTERM while a program reads a large ZIP archive (60,000 worlds of 500
# lines, about 4 s to read): melotar info and notedesk each end by the
# signal well before the read would have ended, notedesk with the terminal
# restored. The bound (2 s) only keeps a busy machine from failing the test;
# the figure itself is measured in bench/signals.sh.
# Usage: signal_while_reading_test.sh NOTEDESK MELOTAR CRAFTED-ZIPS-DIR
set -u
source "$(dirname "$0")/harness.sh"
NOTEDESK="$1"
MELOTAR="$2"
CRAFTED="$3"
e2e_require_programs "$NOTEDESK" "$MELOTAR"
command -v python3 >/dev/null || { echo "SKIP: python3 is needed to make the archive"; exit 77; }
e2e_require_tmux

ARCHIVE="$E2E_WORK/many.zip"
python3 - "$CRAFTED" "$ARCHIVE" "${MEMBERS:-60000}" <<'PY' || e2e_fail "the archive could not be made"
import struct, sys
sys.path.insert(0, sys.argv[1])
import crafted_zips as cz

def board(title, program):
    body = bytes([len(title)]) + title + bytes(50 - len(title)) + bytes([250, 0, 0]) * 6 + bytes(86)
    body += struct.pack("<h", 1)
    for x, y, text in ((30, 12, b""), (10, 5, program)):
        body += bytes([x, y]) + bytes(21) + struct.pack("<h", len(text)) + bytes(8) + text
    return struct.pack("<H", len(body)) + body

head = struct.pack("<hh", -1, 0) + bytes(25) + bytes([5]) + b"SMALL"
small = head + bytes(512 - len(head)) + board(b"Hall", b"@organ\r" + b"#play cdefgab\r" * 500)
cz.write_zip(sys.argv[2], [cz.Member("W%06d.ZZT" % i, small) for i in range(int(sys.argv[3]))])
PY

now_ms() { echo $(($(date +%s%N) / 1000000)); }
LIMIT_MS=2000

# melotar: its handler ends it at once.
"$MELOTAR" info "$ARCHIVE" >/dev/null 2>&1 &
pid=$!
sleep 0.4
kill -0 "$pid" 2>/dev/null || e2e_fail "melotar info read the archive in under 0.4 s: make it larger"
sent=$(now_ms)
kill -TERM "$pid"
wait "$pid"
status=$?
took=$(($(now_ms) - sent))
echo "melotar info: ended ${took} ms after SIGTERM"
e2e_check "melotar info: ended by SIGTERM (status $status)" [ "$status" = 143 ]
e2e_check "melotar info: ended ${took} ms after SIGTERM" [ "$took" -lt "$LIMIT_MS" ]

# notedesk defers a signal to its terminal, which it looks at while the
# archive is read; signalled before its songs are on the screen.
for program in "$NOTEDESK"; do
  name=$(basename "$program")
  e2e_start "$E2E_WORK" "MELOTAR_AUDIO=none" -- "$program" "$ARCHIVE" || e2e_fail "tmux could not start $name"
  sleep 0.4
  e2e_capture | grep -qF "organ" && e2e_fail "$name read the archive in under 0.4 s: make it larger"
  sent=$(now_ms)
  e2e_signal TERM || e2e_fail "$name: could not send the signal"
  e2e_wait_exit 10 || e2e_fail "$name: SIGTERM did not end it"
  took=$(($(now_ms) - sent))
  echo "$name: ended ${took} ms after SIGTERM"
  e2e_check "$name: ended by SIGTERM (status $E2E_EXIT_STATUS)" [ "$E2E_EXIT_STATUS" = 143 ]
  e2e_check "$name: ended ${took} ms after SIGTERM" [ "$took" -lt "$LIMIT_MS" ]
  e2e_check "$name: the terminal's modes are restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]
done
e2e_pass
