#!/usr/bin/env python3
"""Lists the notes a WAV file holds: one line per stretch of sound, with its
frequency (from zero crossings) and its length in playback ticks (582.6 per
second). With --expect F:TICKS ... it checks that the last notes are these;
with --spacing TICKS also that each of them starts that many ticks (within
one) after the one before."""
import argparse
import struct
import sys
import wave

TICKS_PER_SECOND = 1193180 / 2048


def samples(path):
    with wave.open(path, "rb") as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    if width == 2:
        values = struct.unpack("<%dh" % (len(raw) // 2), raw)
    elif width == 1:
        values = [b - 128 for b in raw]
    elif width == 4:
        values = struct.unpack("<%di" % (len(raw) // 4), raw)
    else:
        sys.exit("unsupported sample width %d" % width)
    return rate, list(values[::channels])


def stretches(rate, values):
    """Runs of sound between silences, found on 1 ms windows of mean level."""
    window = max(1, rate // 1000)
    levels = [sum(abs(v) for v in values[i:i + window]) / window
              for i in range(0, len(values), window)]
    loud = max(levels, default=0)
    if loud == 0:
        return []
    runs, start = [], None
    for i, level in enumerate(levels + [0]):
        if level > loud * 0.15 and start is None:
            start = i
        elif level <= loud * 0.15 and start is not None:
            runs.append((start * window, i * window))
            start = None
    return runs


def frequency(rate, part):
    """Upward crossings of a hysteresis band around zero, per second."""
    peak = max(abs(v) for v in part) or 1
    band, state, crossings, first, last = peak * 0.3, 0, 0, None, None
    for i, v in enumerate(part):
        if v > band and state <= 0:
            if state < 0:
                crossings += 1
                first = i if first is None else first
                last = i
            state = 1
        elif v < -band:
            state = -1
    if first is None or last == first:
        return 0.0
    return (crossings - 1) * rate / (last - first)


def timed_notes(path):
    """(frequency, length in ticks, start tick) of each stretch of sound."""
    rate, values = samples(path)
    out = []
    for start, end in stretches(rate, values):
        out.append((frequency(rate, values[start:end]), (end - start) / rate * TICKS_PER_SECOND,
                    start / rate * TICKS_PER_SECOND))
    return out


def notes(path):
    """(frequency, length in ticks) of each stretch of sound."""
    return [(hz, ticks) for hz, ticks, _ in timed_notes(path)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("wav")
    parser.add_argument("--expect", nargs="*", default=[])
    parser.add_argument("--spacing", type=float)
    args = parser.parse_args()
    found = timed_notes(args.wav)
    for hz, ticks, start in found:
        print("%7.1f Hz %5.1f ticks from tick %.1f" % (hz, ticks, start))
    if not args.expect:
        return 0
    wanted = [tuple(float(x) for x in item.split(":")) for item in args.expect]
    if len(found) < len(wanted):
        print("FAIL: %d notes found, %d expected at the end" % (len(found), len(wanted)))
        return 1
    ok = True
    last = found[-len(wanted):]
    if args.spacing is not None:
        for before, after in zip(last, last[1:]):
            if abs(after[2] - before[2] - args.spacing) > 1.0:
                print("FAIL: a note starts %.1f ticks after the one before, expected %.0f"
                      % (after[2] - before[2], args.spacing))
                ok = False
    for (hz, ticks, _), (want_hz, want_ticks) in zip(last, wanted):
        if abs(hz - want_hz) > want_hz * 0.02 or abs(ticks - want_ticks) > 2.5:
            print("FAIL: %.1f Hz %.1f ticks, expected %.0f Hz %.0f ticks" % (hz, ticks, want_hz, want_ticks))
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
