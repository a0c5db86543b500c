# A PulseAudio server of the caller's own, for tests and benchmarks: an
# ordinary process whose whole world (socket, cookie, state, config) is one
# directory, with a null sink "melotar_null" at 48000 Hz mono and no system
# service, D-Bus or desktop. Source it from bash:
#
#   source tests/e2e/pulse_server.sh
#   pulse_server_start "$WORK" || { echo "SKIP: $PULSE_SERVER_PROBLEM"; exit 77; }
#   ... SDL_AUDIODRIVER=pulseaudio MELOTAR_AUDIO=auto program ...
#   parec -d melotar_null.monitor --rate=48000 --channels=1 --format=s16le --raw ...
#   pulse_server_stop
#
# pulse_server_start exports HOME, XDG_RUNTIME_DIR and PULSE_SERVER for the
# programs started after it; it works as root with no standard input.

PULSE_SERVER_PID=""
PULSE_QUIET_PID=""
PULSE_SERVER_PROBLEM=""

pulse_server_start() {
  local dir="$1" tool
  for tool in pulseaudio pactl pacat parec; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      PULSE_SERVER_PROBLEM="$tool is not installed (scripts/bootstrap installs it)"
      return 1
    fi
  done
  export HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
  export PULSE_SERVER="unix:$dir/native" PULSE_RUNTIME_PATH="$dir"
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  cat >"$dir/server.pa" <<PA
load-module module-null-sink sink_name=melotar_null rate=48000 channels=1 format=s16le
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
set-default-sink melotar_null
PA
  pulseaudio -n -F "$dir/server.pa" --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
    --high-priority=yes --realtime=yes --log-target=file:"$dir/server.log" </dev/null >/dev/null 2>&1 &
  PULSE_SERVER_PID=$!
  local try
  for try in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$PULSE_SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    PULSE_SERVER_PROBLEM="the PulseAudio server did not start: $(tail -3 "$dir/server.log" 2>/dev/null | tr '\n' ' ')"
    pulse_server_stop
    return 1
  fi
  # A quiet stream keeps the sink running at a short latency, so the sink is
  # not asleep on a long timer when a program's stream comes.
  pacat --raw --rate=48000 --channels=1 --format=s16le --latency-msec=20 /dev/zero </dev/null &
  PULSE_QUIET_PID=$!
  # With no stream, the null sink has rendered up to two seconds ahead; a
  # stream joining then stalls that long and the server's rewind for it
  # garbles the monitor's first sound. Wait until the sink has caught up.
  local latency
  for try in $(seq 50); do
    latency=$(LC_ALL=C pactl list sinks 2>/dev/null | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -1)
    [ -n "$latency" ] && [ "$latency" -lt 50000 ] && break
    sleep 0.1
  done
}

pulse_server_stop() {
  local pid
  for pid in $PULSE_QUIET_PID $PULSE_SERVER_PID; do kill "$pid" 2>/dev/null; done
  for pid in $PULSE_QUIET_PID $PULSE_SERVER_PID; do wait "$pid" 2>/dev/null; done
  PULSE_QUIET_PID=""
  PULSE_SERVER_PID=""
}
