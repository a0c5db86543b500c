# End-to-end harness: runs a full-screen program in a detached tmux session of
# 80x25 (or $E2E_COLS x $E2E_ROWS when set) with TERM=xterm-256color (unless
# the program's variables name another) and looks at what it shows. Source it from a
# bash test script:
#
#   source "$(dirname "$0")/harness.sh"
#   e2e_require_tmux                       # exits 77 (ctest: skipped) when tmux cannot start
#   e2e_start /some/dir MELOTAR_AUDIO=none -- /path/to/program [args...]
#   e2e_wait_for "Some text" || e2e_fail "no title"
#   e2e_send Up Escape                     # tmux key names: Up Down Left Right Enter Escape
#                                          # BSpace Tab BTab Home End PPage NPage DC F1.. M-a C-c
#   e2e_send_text "hello"                  # literal text
#   e2e_wait_exit || e2e_fail "did not end"
#   [ "$E2E_EXIT_STATUS" = 0 ] || e2e_fail "exit status $E2E_EXIT_STATUS"
#   e2e_pass
#
# Functions:
#   e2e_require_tmux            skip (exit 77, with a message) unless a tmux server can start
#   e2e_start DIR [NAME=VALUE ...] -- COMMAND [ARGS...]
#                               starts COMMAND in DIR with the variables set, in a fresh
#                               session (an earlier one is ended first). The pane first prints
#                               "$E2E_NORMAL_MARK" on the normal screen; after COMMAND ends it
#                               prints "E2E exit status N" and keeps the pane open.
#   e2e_send KEY...             tmux send-keys with key names
#   e2e_send_text TEXT          the text as typed, byte by byte
#   e2e_send_bytes TEXT         TEXT (with printf escapes such as \033) in one write to the
#                               program's terminal, for raw sequences like mouse reports
#   e2e_capture                 the pane as text (UTF-8), 25 lines
#   e2e_capture_colours         the same with SGR colour escapes (capture-pane -e)
#   e2e_row N                   row N (1-based) of the pane as text
#   e2e_wait_for TEXT [SECONDS] waits until TEXT (fixed string) is on the pane; default 10 s.
#                               Returns 1 on timeout, after printing the pane to stderr.
#   e2e_wait_gone TEXT [SECONDS] waits until TEXT is no longer on the pane
#   e2e_wait_exit [SECONDS]     waits until COMMAND has ended; sets E2E_EXIT_STATUS
#   e2e_program_pid             the process id of COMMAND (empty once it ended)
#   e2e_signal SIGNAL           sends SIGNAL (TERM, HUP, INT ...) to COMMAND
#   e2e_pane_flag NAME          a tmux pane format value: alternate_on (1 while the program is
#                               in the alternate screen), cursor_flag, cursor_x, cursor_y ...
#   e2e_tty_modes_before / e2e_tty_modes_after
#                               `stty -g` of the pane's terminal before COMMAND started and
#                               after it ended (to check that the modes were restored)
#   e2e_resize COLS ROWS        resizes the window
#   e2e_stop                    ends the session and its server (also done on exit, by trap)
#   e2e_fail MESSAGE            prints MESSAGE and the pane, ends the script with status 1
#   e2e_pass                    prints "PASS" and ends the script with status 0
#   e2e_check CONDITION-TEXT COMMAND...
#                               runs COMMAND; on failure records CONDITION-TEXT; e2e_pass then fails
#
# Each script has its own tmux server (socket name from the process id), so tests
# run in parallel and never touch the user's tmux.

# The pane's text is UTF-8; the harness and its scripts read it with grep,
# sed and awk, which count characters only in a UTF-8 locale (without one,
# a pattern's "." is a byte of a line drawing character). A machine without
# a locale set (a fresh install, a CI job) runs them in C otherwise.
export LC_ALL=C.UTF-8

E2E_SOCKET="melotar-e2e-$$"
E2E_SESSION="e2e"
E2E_NORMAL_MARK="E2E normal screen"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/melotar-e2e.XXXXXX")"
E2E_EXIT_STATUS=""
E2E_FAILURES=()

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Stops the test (status 1) unless every argument is an executable program.
e2e_require_programs() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "no program at $program"; exit 1; }
  done
}

e2e_require_tmux() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77
  fi
  if ! e2e_tmux new-session -d -s probe -x 80 -y 25 "sleep 5" >/dev/null 2>&1; then
    echo "SKIP: tmux cannot start a session here"
    exit 77
  fi
  e2e_tmux kill-server >/dev/null 2>&1 || true
}

e2e_start() {
  local dir="$1"
  shift
  local -a vars=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$E2E_WORK/status" "$E2E_WORK/stty.before" "$E2E_WORK/stty.after"
  E2E_EXIT_STATUS=""
  # The wrapper survives Ctrl+C (a trap, not an ignore, so the program gets
  # the default disposition) to report the exit status and the tty modes.
  local wrapper="$E2E_WORK/run.sh"
  {
    echo '#!/bin/bash'
    echo "trap 'true' INT"
    printf 'cd %q || exit 1\n' "$dir"
    echo 'export TERM=xterm-256color'
    echo 'export LANG=C.UTF-8'
    local v
    for v in "${vars[@]}"; do printf 'export %q\n' "$v"; done
    printf 'stty -g > %q\n' "$E2E_WORK/stty.before"
    printf 'echo %q\n' "$E2E_NORMAL_MARK"
    printf '%q ' "$@"
    echo
    echo 'status=$?'
    printf 'stty -g > %q\n' "$E2E_WORK/stty.after"
    echo 'echo "E2E exit status $status"'
    printf 'echo "$status" > %q\n' "$E2E_WORK/status"
    echo 'exec sleep 100000'
  } >"$wrapper"
  chmod +x "$wrapper"
  # A server that is still going away from the kill above can refuse the new
  # session ("server exited unexpectedly") on a busy machine: try again.
  local attempt
  for attempt in 1 2 3 4 5; do
    e2e_tmux new-session -d -s "$E2E_SESSION" -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" "$wrapper" 2>/dev/null && break
    [ "$attempt" = 5 ] && return 1
    e2e_tmux kill-server >/dev/null 2>&1 || true
    sleep 0.3
  done
  e2e_tmux set-option -t "$E2E_SESSION" status off >/dev/null
  e2e_tmux resize-window -t "$E2E_SESSION" -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" >/dev/null 2>&1 || true
}

e2e_send() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
e2e_send_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

e2e_send_bytes() {
  local hex
  hex=$(printf "$1" | od -An -tx1 | tr -s ' \n' ' ')
  # shellcheck disable=SC2086
  e2e_tmux send-keys -t "$E2E_SESSION" -H $hex
}

e2e_capture() { e2e_tmux capture-pane -t "$E2E_SESSION" -p; }
e2e_capture_colours() { e2e_tmux capture-pane -t "$E2E_SESSION" -p -e; }
e2e_row() { e2e_capture | sed -n "${1}p"; }

e2e_wait_for() {
  local text="$1" seconds="${2:-10}"
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -le $deadline ]; do
    if e2e_capture | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  echo "timed out after ${seconds}s waiting for: $text" >&2
  e2e_capture >&2
  return 1
}

e2e_wait_gone() {
  local text="$1" seconds="${2:-10}"
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -le $deadline ]; do
    if ! e2e_capture | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  echo "timed out after ${seconds}s waiting for this to go: $text" >&2
  e2e_capture >&2
  return 1
}

e2e_wait_exit() {
  local seconds="${1:-10}"
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -le $deadline ]; do
    if [ -s "$E2E_WORK/status" ]; then
      E2E_EXIT_STATUS="$(cat "$E2E_WORK/status")"
      return 0
    fi
    sleep 0.05
  done
  echo "timed out after ${seconds}s waiting for the program to end" >&2
  e2e_capture >&2
  return 1
}

e2e_program_pid() {
  local shell_pid
  shell_pid="$(e2e_tmux display-message -t "$E2E_SESSION" -p '#{pane_pid}')" || return 1
  [ -s "$E2E_WORK/status" ] && return 0
  pgrep -P "$shell_pid" -n 2>/dev/null
}

e2e_signal() {
  local pid
  pid="$(e2e_program_pid)"
  [ -n "$pid" ] || return 1
  kill -s "$1" "$pid"
}

e2e_pane_flag() { e2e_tmux display-message -t "$E2E_SESSION" -p "#{$1}"; }
e2e_tty_modes_before() { cat "$E2E_WORK/stty.before" 2>/dev/null; }
e2e_tty_modes_after() { cat "$E2E_WORK/stty.after" 2>/dev/null; }
e2e_resize() { e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2"; }
e2e_stop() { e2e_tmux kill-server >/dev/null 2>&1 || true; }

e2e_fail() {
  echo "FAIL: $*"
  echo "--- pane ---"
  e2e_capture 2>/dev/null
  echo "------------"
  exit 1
}

e2e_check() {
  local what="$1"
  shift
  if ! "$@"; then
    echo "check failed: $what"
    E2E_FAILURES+=("$what")
  fi
}

e2e_pass() {
  if [ ${#E2E_FAILURES[@]} -gt 0 ]; then
    echo "FAIL: ${#E2E_FAILURES[@]} check(s) failed:"
    printf '  %s\n' "${E2E_FAILURES[@]}"
    exit 1
  fi
  echo "PASS"
  exit 0
}
