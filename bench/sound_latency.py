#!/usr/bin/env python3
"""Latency from a note handed over to its first sample at the PulseAudio
sink: records the sink's monitor with parec in small pieces, stamping each
piece with CLOCK_MONOTONIC as it arrives, while bench_sound_drift hands over
notes after silences and prints when. A note's first sample is dated from
the piece that holds it (its arrival less the samples after it), so the
figure includes parec's own delivery and is an upper bound.

  sound_latency.py BENCH_SOUND_DRIFT COUNT    (PULSE_SERVER and SDL set by the caller)"""
import os
import statistics
import struct
import subprocess
import sys
import threading
import time

RATE = 48000
LOUD = 200


def main():
    bench, count = sys.argv[1], int(sys.argv[2])
    recorder = subprocess.Popen(
        ["parec", "-d", "melotar_null.monitor", "--rate=%d" % RATE, "--channels=1", "--format=s16le", "--raw",
         "--latency-msec=2"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    pieces = []  # (arrival, first sample index, samples)
    stop = threading.Event()

    def read():
        total = 0
        fd = recorder.stdout.fileno()
        while not stop.is_set():
            data = os.read(fd, 512)
            if not data:
                break
            now = time.monotonic()
            values = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
            pieces.append((now, total, values))
            total += len(values)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    time.sleep(0.5)
    env = dict(os.environ, SDL_AUDIODRIVER="pulseaudio", MELOTAR_AUDIO="auto")
    out = subprocess.run([bench, "latency", str(count)], env=env, capture_output=True, text=True, check=True)
    time.sleep(0.3)
    stop.set()
    recorder.terminate()
    recorder.wait()
    handovers = [float(line.split()[1]) for line in out.stdout.splitlines() if line.startswith("handover ")]

    onsets, quiet = [], RATE  # a note starts after at least 0.1 s of silence
    for arrival, first, values in pieces:
        for i, v in enumerate(values):
            if abs(v) > LOUD:
                if quiet >= RATE // 10:
                    onsets.append(arrival - (len(values) - i) / RATE)
                quiet = 0
            else:
                quiet += 1
    latencies = []
    for handed in handovers:
        later = [t for t in onsets if t >= handed - 0.001]
        if later:
            latencies.append((later[0] - handed) * 1000)
    if len(latencies) != len(handovers):
        print("latency: %d notes handed over, %d found at the sink" % (len(handovers), len(latencies)))
        sys.exit(1)
    print("latency from handover to the first sample at the sink (parec's delivery included), %d notes: "
          "median %.1f ms, largest %.1f ms, smallest %.1f ms"
          % (len(latencies), statistics.median(latencies), max(latencies), min(latencies)))


if __name__ == "__main__":
    main()
