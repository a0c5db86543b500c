#!/usr/bin/env python3
"""melotar's sound formats read back by other programs.

Every output type, written to a file and to a pipe (-o -), is decoded by a
tool that is not ours (sox, flac, oggdec, opusdec, mpg123; MIDI by the small
reader below): the sound lasts as long as `melotar info` says, to within one
playback tick, and its first note has the song's pitch. Then the tags of each
type, and `render --split`: the file names and the tags inside each file.

Usage: sound_formats_test.py MELOTAR SAMPLES-DIR
Exit status 77 (skipped) names the missing tool when one is missing.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

MELOTAR, SAMPLES = sys.argv[1], sys.argv[2]
TOOLS = ["sox", "flac", "metaflac", "oggdec", "vorbiscomment", "opusdec", "opusinfo", "mpg123"]
missing = [tool for tool in TOOLS if shutil.which(tool) is None]
if missing:
    print("SKIP: missing " + " ".join(missing) + " (scripts/bootstrap test installs them)")
    sys.exit(77)

TICK_SECONDS = 2048 / 1193180  # one playback tick of the tone output
MP3_FRAME_SAMPLES = 1152
RATE = 48000
# Song 1 of the classics starts on E above middle C.
FIRST_NOTE_HZ = 329.63
FIRST_NOTE_KEY = 64

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def run(args, **kwargs):
    return subprocess.run(args, check=False, capture_output=True, **kwargs)


def wav_samples(path):
    with wave.open(path, "rb") as sound:
        frames = sound.readframes(sound.getnframes())
        channels = sound.getnchannels()
        rate = sound.getframerate()
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return list(samples[::channels]), rate


def decode(kind, path, work):
    """The samples and rate another program decodes from `path`."""
    out = os.path.join(work, os.path.basename(path) + ".decoded.wav")
    if kind == "wav":
        # A WAV stream's header says "length unknown"; sox reads to the end.
        result = run(["sox", "-V1", "-t", "wav", path, out])
    elif kind == "flac":
        result = run(["flac", "-s", "-t", path])
        check(result.returncode == 0, f"flac -t accepts {os.path.basename(path)}: {result.stderr.decode()[-200:]}")
        result = run(["flac", "-s", "-d", "-f", "-o", out, path])
    elif kind == "ogg":
        result = run(["oggdec", "-Q", "-o", out, path])
    elif kind == "opus":
        result = run(["opusdec", "--quiet", "--rate", str(RATE), path, out])
    else:
        result = run(["mpg123", "-q", "-w", out, path])
    if result.returncode != 0:
        return None, 0
    return wav_samples(out)


def first_note_hz(samples, rate):
    """The frequency of the first sound, from its level changes (with hysteresis)."""
    peak = max(abs(s) for s in samples[: rate * 2])
    start = next(i for i, s in enumerate(samples) if abs(s) > peak / 2)
    window = samples[start + rate // 200 : start + rate // 200 + rate // 10]
    level = peak / 4
    state, edges = None, []
    for i, sample in enumerate(window):
        now = sample > level if state is not True else sample > -level
        if state is not None and now != state:
            edges.append(i)
        state = now
    if len(edges) < 3:
        return 0
    return (len(edges) - 1) / 2 / ((edges[-1] - edges[0]) / rate)


def midi_summary(path):
    """Seconds to the last track's end, the first note's key and the track names."""
    data = open(path, "rb").read()
    assert data[:4] == b"MThd"
    ticks_per_quarter = struct.unpack(">H", data[12:14])[0]
    at = 14
    tempo = 500000
    end_ticks, first_key, names = 0, None, []
    while at < len(data):
        size = struct.unpack(">I", data[at + 4 : at + 8])[0]
        track, at = data[at + 8 : at + 8 + size], at + 8 + size
        i, now, status, first_tick = 0, 0, 0, None
        while i < len(track):
            delta = 0
            while True:
                byte = track[i]
                i += 1
                delta = delta << 7 | byte & 0x7F
                if byte < 0x80:
                    break
            now += delta
            if track[i] == 0xFF:
                kind, length = track[i + 1], track[i + 2]
                body = track[i + 3 : i + 3 + length]
                if kind == 0x51:
                    tempo = int.from_bytes(body, "big")
                if kind == 0x03:
                    names.append(body.decode("utf-8", "replace"))
                if kind == 0x2F:
                    end_ticks = max(end_ticks, now)
                i += 3 + length
                continue
            if track[i] >= 0x80:
                status = track[i]
                i += 1
            if status & 0xF0 in (0xC0, 0xD0):
                i += 1
                continue
            if status & 0xF0 == 0x90 and track[i + 1] > 0 and (first_tick is None or now < first_tick):
                first_tick = now
                if first_key is None:
                    first_key = track[i]
            i += 2
    return end_ticks * tempo / ticks_per_quarter / 1e6, first_key, names


def id3_tags(path):
    """The text frames of an ID3v2 tag, else those an ID3v1 tag at the end holds."""
    data = open(path, "rb").read()
    if data[:3] != b"ID3":
        v1 = data[-128:]
        if v1[:3] != b"TAG":
            return {}
        text = lambda b: b.split(b"\0")[0].decode("latin-1").rstrip()
        track = str(v1[126]) if v1[125] == 0 and v1[126] else None
        return {"TIT2": text(v1[3:33]), "TALB": text(v1[63:93]), "TRCK": track}
    version = data[3]
    size = sum((b & 0x7F) << (7 * (3 - k)) for k, b in enumerate(data[6:10]))
    at, tags = 10, {}
    while at + 10 <= 10 + size and data[at : at + 4].strip(b"\0"):
        frame = data[at : at + 4].decode("latin-1")
        raw = data[at + 4 : at + 8]
        length = sum((b & 0x7F) << (7 * (3 - k)) for k, b in enumerate(raw)) if version == 4 else struct.unpack(">I", raw)[0]
        body = data[at + 10 : at + 10 + length]
        if frame.startswith("T") and body:
            encoding = {0: "latin-1", 1: "utf-16", 2: "utf-16-be", 3: "utf-8"}[body[0]]
            tags[frame] = body[1:].decode(encoding).rstrip("\0")
        at += 10 + length
    return tags


def riff_info(path):
    """The LIST INFO entries of a WAV file, before its data chunk."""
    data = open(path, "rb").read()
    at, tags = 12, {}
    while at + 8 <= len(data):
        chunk, size = data[at : at + 4], struct.unpack("<I", data[at + 4 : at + 8])[0]
        if chunk == b"data":
            break
        if chunk == b"LIST" and data[at + 8 : at + 12] == b"INFO":
            i = at + 12
            while i < at + 8 + size:
                key, length = data[i : i + 4].decode(), struct.unpack("<I", data[i + 4 : i + 8])[0]
                tags[key] = data[i + 8 : i + 8 + length].rstrip(b"\0").decode("utf-8")
                i += 8 + length + (length & 1)
        at += 8 + size + (size & 1)
    return tags


def comment_tags(lines):
    tags = {}
    for line in lines.splitlines():
        key, sep, value = line.strip().partition("=")
        if sep:
            tags[key.upper()] = value
    return tags


def tags_of(kind, path):
    """Title, album, track and software as another program (or the format's own layout) reads them."""
    if kind == "wav":
        t = riff_info(path)
        return t.get("INAM"), t.get("IPRD"), t.get("ITRK"), t.get("ISFT")
    if kind == "flac":
        t = comment_tags(run(["metaflac", "--export-tags-to=-", path]).stdout.decode())
        return t.get("TITLE"), t.get("ALBUM"), t.get("TRACKNUMBER"), t.get("SOFTWARE")
    if kind == "ogg":
        t = comment_tags(run(["vorbiscomment", "-l", path]).stdout.decode())
        return t.get("TITLE"), t.get("ALBUM"), t.get("TRACKNUMBER"), t.get("SOFTWARE")
    if kind == "opus":
        t = comment_tags(run(["opusinfo", path]).stdout.decode())
        return t.get("TITLE"), t.get("ALBUM"), t.get("TRACKNUMBER"), t.get("ENCODER")
    if kind == "mp3":
        t = id3_tags(path)
        return t.get("TIT2"), t.get("TALB"), t.get("TRCK"), t.get("TSSE")
    _, _, names = midi_summary(path)
    return (names[1] if len(names) > 1 else None), None, None, None


def melotar(*args, stdout=None):
    return subprocess.run([MELOTAR, *args], check=False, stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE)


work = tempfile.mkdtemp(prefix="melotar-formats.")
try:
    classics = os.path.join(SAMPLES, "classics.tun")
    info = json.loads(melotar("info", "--json", classics).stdout)
    song = info[0]["songs"][0]
    expected_seconds = song["playingSeconds"]
    allowed = TICK_SECONDS + 0.0005  # info gives milliseconds

    for kind in ["wav", "flac", "ogg", "opus", "mp3", "mid"]:
        for where in ["file", "pipe"]:
            name = f"{kind} to a {where}"
            path = os.path.join(work, f"{where}.{kind}")
            if where == "file":
                result = melotar("render", "-q", classics, "-s", "1", "-o", path)
            else:
                with open(path, "wb") as sink:
                    # A real pipe between melotar and the reader, not a file.
                    render = subprocess.Popen([MELOTAR, "render", "-q", classics, "-s", "1", "-t", kind, "-o", "-"],
                                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    shutil.copyfileobj(render.stdout, sink)
                    render.wait()
                    result = render
            check(result.returncode == 0, f"{name}: melotar exits 0")
            if kind == "mid":
                seconds, key, _ = midi_summary(path)
                check(abs(seconds - expected_seconds) <= allowed,
                      f"{name}: lasts {seconds:.4f} s, info says {expected_seconds:.3f} s")
                check(key == FIRST_NOTE_KEY, f"{name}: first note is key {key}, wanted {FIRST_NOTE_KEY}")
            else:
                samples, rate = decode(kind, path, work)
                check(samples is not None and rate == RATE, f"{name}: decodes at {rate} Hz")
                if samples is None:
                    continue
                seconds = len(samples) / rate
                # MP3 on a pipe cannot go back to write the frame that tells
                # a decoder to drop the encoder's delay and padding.
                slack = 2 * MP3_FRAME_SAMPLES / rate if kind == "mp3" and where == "pipe" else 0
                check(expected_seconds - allowed <= seconds <= expected_seconds + allowed + slack,
                      f"{name}: lasts {seconds:.4f} s, info says {expected_seconds:.3f} s")
                pitch = first_note_hz(samples, rate)
                check(abs(pitch / FIRST_NOTE_HZ - 1) < 0.015, f"{name}: first note {pitch:.1f} Hz, wanted {FIRST_NOTE_HZ}")
            if kind == "flac" and where == "pipe":
                shown = run(["metaflac", "--show-total-samples", "--show-md5sum", path]).stdout.decode().split()
                check(shown == ["0", "0" * 32], f"flac to a pipe: STREAMINFO keeps its unknown values: {shown}")
            title, album, track, software = tags_of(kind, path)
            check(title == "Ode to Joy", f"{name}: title {title!r}")
            if kind != "mid":
                # ID3v2's track is "number/total".
                wanted_track = "1/3" if kind == "mp3" else "1"
                check((album, track) == ("Public-domain classics", wanted_track),
                      f"{name}: album {album!r}, track {track!r}")
                check(software is not None and software.startswith("Melotar"), f"{name}: software {software!r}")

    # One file per song: numbers padded to the collection's width, titles
    # made safe as names, a title where the song has none.
    lines = ["; Melotar File v1.0", "; $TITLE Split test", "; $SONGS BEGIN"]
    for number in range(1, 11):
        lines += [f"; $SONG {number}", "qc" * number, "; $SONG ENDS"]
    lines += ["; $SONGS END", "; $EOF", "; $SONG TITLE 1 AC/DC", "; $SONG TITLE 2 .hidden", "; $SONG TITLE 4 Ten", "; $SONG TITLE 10 Ten"]
    collection = os.path.join(work, "split.tun")
    with open(collection, "w", newline="") as tun:
        tun.write("".join(line + "\r\n" for line in lines))
    folder = os.path.join(work, "songs")
    os.mkdir(folder)
    result = melotar("render", collection, "--split", "-o", folder + "/{n} {title}.ogg", "-s", "1", "-s", "2",
                     "-s", "3", "-s", "10")
    check(result.returncode == 0, f"--split exits 0: {result.stderr.decode()}")
    wanted = ["01 AC_DC.ogg", "02 _hidden.ogg", "03 Split test 3.ogg", "10 Ten.ogg"]
    check(sorted(os.listdir(folder)) == wanted, f"--split names {sorted(os.listdir(folder))}")
    for name, (title, track) in zip(wanted, [("AC/DC", "1"), (".hidden", "2"), ("Split test 3", "3"), ("Ten", "10")]):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            check(tags_of("ogg", path)[:3] == (title, "Split test", track), f"--split {name}: tags {tags_of('ogg', path)}")
    summary = result.stdout.decode().splitlines()
    check(len(summary) == 5 and all(line.startswith("Wrote ") for line in summary), f"--split summary {summary}")
    again = melotar("render", collection, "--split", "-o", folder + "/{n} {title}.ogg")
    check(again.returncode == 1 and b"already exists" in again.stderr, f"--split keeps existing files: {again.stderr}")
    check(len(os.listdir(folder)) == 4, "--split refused before writing any file")
    clash = melotar("render", collection, "--split", "-o", folder + "/{title}.mid", "-s", "4", "-s", "10")
    check(clash.returncode == 1 and b"song 10 of" in clash.stderr and b"song 4 of" in clash.stderr,
          f"--split names the song that lost its name: {clash.stderr}")
    check(os.path.exists(os.path.join(folder, "Ten.mid")), "--split: the first song given writes the name")
finally:
    shutil.rmtree(work)

print(f"{len(failures)} failed" if failures else "PASS")
sys.exit(1 if failures else 0)
