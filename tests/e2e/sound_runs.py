#!/usr/bin/env python3
"""Compares two recordings of the same music run by run of sound: a run is a
stretch between silences (at least QUIET_SAMPLES samples no louder than
QUIET_LEVEL). The runs must agree in number, in start (counted from the first
run) and length within TOLERANCE_TICKS playback ticks, and in pitch (sign
changes inside the run) within 2 % and two changes.

  sound_runs.py EXPECTED ACTUAL    each a 16-bit mono WAV file, or raw
                                   s16le mono at 48000 Hz when named *.raw
Prints one line per run and exits 1 on the first disagreement."""
import struct
import sys
import wave

QUIET_LEVEL = 40
QUIET_SAMPLES = 24
TICKS_PER_SECOND = 1193180 / 2048
TOLERANCE_TICKS = 1


def read(path):
    if path.endswith(".raw"):
        with open(path, "rb") as f:
            raw = f.read()
        return 48000, struct.unpack("<%dh" % (len(raw) // 2), raw[: len(raw) // 2 * 2])
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit("%s: not 16-bit mono" % path)
        raw = w.readframes(w.getnframes())
        return w.getframerate(), struct.unpack("<%dh" % (len(raw) // 2), raw)


def runs(samples):
    found, quiet = [], QUIET_SAMPLES
    for i, value in enumerate(samples):
        if abs(value) <= QUIET_LEVEL:
            quiet += 1
            if quiet == QUIET_SAMPLES and found:
                found[-1][1] = i - (QUIET_SAMPLES - 1) - found[-1][0]
            continue
        if quiet >= QUIET_SAMPLES:
            found.append([i, 0, 0])
        quiet = 0
        if i > 0 and (samples[i - 1] < 0) != (value < 0):
            found[-1][2] += 1
    if found and found[-1][1] == 0:
        found[-1][1] = len(samples) - quiet - found[-1][0]
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rate_a, a = read(sys.argv[1])
    rate_b, b = read(sys.argv[2])
    if rate_a != rate_b:
        sys.exit("sample rates differ: %d and %d" % (rate_a, rate_b))
    per_tick = rate_a / TICKS_PER_SECOND
    want, got = runs(a), runs(b)
    print("%d runs expected, %d found" % (len(want), len(got)))
    if not want or len(want) != len(got):
        print("summary: %d runs expected, %d found" % (len(want), len(got)))
        sys.exit(1)
    bad, worst = 0, 0.0
    for i, (w, g) in enumerate(zip(want, got)):
        start = (g[0] - got[0][0] - (w[0] - want[0][0])) / per_tick
        length = (g[1] - w[1]) / per_tick
        ok = abs(start) <= TOLERANCE_TICKS and abs(length) <= TOLERANCE_TICKS and abs(g[2] - w[2]) <= 2 + w[2] / 50
        print("run %3d at tick %8.1f: %6.1f ticks, %5d changes; start %+.2f, length %+.2f ticks, %+d changes %s"
              % (i, (w[0] - want[0][0]) / per_tick, w[1] / per_tick, w[2], start, length, g[2] - w[2],
                 "" if ok else "  <-- differs"))
        bad += 0 if ok else 1
        worst = max(worst, abs(start))
    print("summary: %d of %d runs differ; largest start difference %.2f ticks" % (bad, len(want), worst))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
