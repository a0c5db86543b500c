# Helpers shared by the fault tests (faults_*.sh): collections of any size,
# hashes, a small full file system and runs as an unprivileged user.
# Source after harness.sh (or alone, for the tests that need no terminal).

# faults_tun FILE SONGS LINES [LINE-TEXT [TITLE]]: a collection of SONGS songs of LINES
# music lines each, CR LF line ends, as the extractor writes it.
# TITLE (default Fault~set) is the collection title.
faults_tun() {
  local file="$1" songs="$2" lines="$3" text="${4:-tcdefgabagfedc}" title="${5:-Fault~set}"
  python3 - "$file" "$songs" "$lines" "$text" "$title" <<'PY'
import sys
path, songs, lines, text = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
title = sys.argv[5].encode()
with open(path, "wb") as out:
    out.write(b"; Melotar File v1.0\r\n; $TITLE " + title + b"\r\n; $GENDATE 12-20-2026\r\n"
              b"; $GENTIME 23:30:00\r\n; $SONGS BEGIN\r\n")
    body = (text.encode() + b"\r\n") * lines
    for n in range(1, songs + 1):
        out.write(b"; $SONG %d\r\n" % n)
        out.write(body)
        out.write(b"; $SONG ENDS\r\n")
    out.write(b"; $SONGS END\r\n; $EOF\r\n")
PY
}

faults_hash() { sha256sum "$1" | cut -d' ' -f1; }

# The prefix that runs a command as an unprivileged user, or nothing when
# this script already runs as one. Empty output and status 1 when it is root
# and cannot drop its privileges.
FAULTS_NOBODY_UID=65534
faults_unprivileged_prefix() {
  if [ "$(id -u)" != 0 ]; then
    return 0
  fi
  if command -v setpriv >/dev/null 2>&1; then
    echo "setpriv --reuid=$FAULTS_NOBODY_UID --regid=$FAULTS_NOBODY_UID --clear-groups --"
    return 0
  fi
  return 1
}

# faults_full_tmpfs DIR KIB: mounts a tmpfs of KIB KiB on DIR (root only);
# status 1 when that is not possible. faults_unmount_all undoes every mount.
FAULTS_MOUNTS=()
faults_full_tmpfs() {
  [ "$(id -u)" = 0 ] || return 1
  mkdir -p "$1"
  mount -t tmpfs -o "size=${2}k,mode=0777" melotar-faults "$1" 2>/dev/null || return 1
  FAULTS_MOUNTS+=("$1")
}
# Fills the file system of DIR to the last block.
faults_fill() {
  dd if=/dev/zero of="$1/.filler" bs=4096 2>/dev/null || true
  dd if=/dev/zero of="$1/.filler2" bs=1 2>/dev/null || true
}
faults_unmount_all() {
  local m
  for m in "${FAULTS_MOUNTS[@]}"; do umount -l "$m" 2>/dev/null || true; done
  FAULTS_MOUNTS=()
}

# In a jukebox browser whose directory holds one TUN file and no
# sub-directory: choose it and wait for the main screen.
faults_jukebox_open_only_file() {
  e2e_wait_for "File Selection" 15 || return 1
  e2e_wait_for "1 TUNs" 10 || return 1
  e2e_send Down
  e2e_wait_for "JUKEBOX file," 10 || return 1
  e2e_send Enter
  e2e_wait_for "Song 1 of" 15
}

# The number after "Line:" on the player's screen (empty when not shown).
faults_line_number() { e2e_capture | grep -oE 'Line: *-?[0-9]+' | head -n 1 | grep -oE -- '-?[0-9]+'; }

# Waits until the line number differs from $1 (playback moved on).
faults_wait_line_change() {
  local from="$1" seconds="${2:-10}" now
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -le $deadline ]; do
    now="$(faults_line_number)"
    if [ -n "$now" ] && [ "$now" != "$from" ]; then return 0; fi
    sleep 0.1
  done
  echo "the line number stayed at $from for ${seconds}s" >&2
  return 1
}

# After the program ended: the shell's screen is back and the terminal modes
# are as before. Records failures with e2e_check under the name $1.
faults_check_restored() {
  e2e_check "$1: left the alternate screen" [ "$(e2e_pane_flag alternate_on)" = 0 ]
  e2e_check "$1: the shell's screen is back" bash -c "tmux -L '$E2E_SOCKET' capture-pane -t '$E2E_SESSION' -p | grep -qF '$E2E_NORMAL_MARK'"
  e2e_check "$1: cursor visible" [ "$(e2e_pane_flag cursor_flag)" = 1 ]
  e2e_check "$1: tty modes restored" [ "$(e2e_tty_modes_before)" = "$(e2e_tty_modes_after)" ]
}

# A key is pressed once: a loaded machine can be slow to show its effect, so
# the test waits longer instead of pressing again, and a key that is really
# lost fails.
# faults_jukebox_press KEY TEXT [SECONDS]: KEY, then up to SECONDS (default
# 15) for TEXT to show.
faults_jukebox_press() {
  local key="$1" text="$2" seconds="${3:-15}"
  e2e_send "$key"
  e2e_wait_for "$text" "$seconds" 2>/dev/null && return 0
  echo "pressing $key did not show within ${seconds}s: $text" >&2
  return 1
}
# Escape, then up to SECONDS (default 20) for jukebox to end; sets
# E2E_EXIT_STATUS.
faults_jukebox_quit() {
  local seconds="${1:-20}"
  e2e_send Escape
  e2e_wait_exit "$seconds" 2>/dev/null && return 0
  echo "Escape did not end jukebox within ${seconds}s" >&2
  return 1
}

# check WHAT COMMAND...: runs COMMAND; when it fails, says "check failed: WHAT"
# and keeps WHAT for faults_report.
FAILURES=()
SKIPPED=()
check() {
  local what="$1"
  shift
  if ! "$@"; then
    echo "check failed: $what"
    FAILURES+=("$what")
  fi
}
# faults_report: ends the test, status 1 with the failed checks, else PASS
# (naming the parts in SKIPPED).
faults_report() {
  if [ ${#FAILURES[@]} -gt 0 ]; then
    echo "FAIL: ${#FAILURES[@]} check(s) failed:"
    printf '  %s\n' "${FAILURES[@]}"
    exit 1
  fi
  echo "PASS${SKIPPED[*]:+ (skipped: ${SKIPPED[*]})}"
  exit 0
}
