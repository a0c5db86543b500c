#!/usr/bin/env python3
"""melotar's exports as other programs open them: empty renders and tags.

An empty song and an empty music line, rendered into every sound type to a
file and through a pipe, are opened by ffprobe and decoded by the format's
own tool (sox, flac, oggdec, opusdec, mpg123). A song whose titles hold
letters beyond ASCII reads back with the same UTF-8 text through ffprobe and
mpg123: MP3 files carry an ID3v2.4 tag and an ID3v1 tag in Latin-1 (what it
cannot hold as "?"), FLAC, Vorbis and Opus their track total.

Usage: exports_test.py MELOTAR
Exit status 77 (skipped) names the missing tool when one is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

MELOTAR = sys.argv[1]
TOOLS = ["ffprobe", "sox", "flac", "oggdec", "opusdec", "mpg123"]
missing = [tool for tool in TOOLS if shutil.which(tool) is None]
if missing:
    print("SKIP: missing " + " ".join(missing) + " (scripts/bootstrap test installs them)")
    sys.exit(77)

KINDS = ["wav", "flac", "ogg", "opus", "mp3"]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def run(args, **kwargs):
    return subprocess.run(args, check=False, capture_output=True, **kwargs)


def render_to(path, kind, where, args):
    """melotar ARGS into `path`, as a file (-o path) or through a real pipe."""
    if where == "file":
        return run([MELOTAR] + args + ["-q", "-o", path])
    with open(path, "wb") as sink:
        child = subprocess.Popen([MELOTAR] + args + ["-q", "-t", kind, "-o", "-"], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        shutil.copyfileobj(child.stdout, sink)
        child.wait()
    return child


def decoder(kind, path, work):
    out = os.path.join(work, "decoded.wav")
    return {
        "wav": ["sox", path, "-n", "stat"],
        "flac": ["flac", "-s", "-d", "-f", "-o", out, path],
        "ogg": ["oggdec", "-Q", "-o", out, path],
        "opus": ["opusdec", "--quiet", path, out],
        "mp3": ["mpg123", "-q", "-w", out, path],
    }[kind]


def probe(path):
    shown = run(["ffprobe", "-v", "error", "-of", "json", "-show_streams", "-show_format", path])
    if shown.returncode != 0:
        return None
    return json.loads(shown.stdout.decode())


def cp437(text):
    return text.encode("cp437")


def collection(work):
    """Two songs: one without notes, one titled in letters beyond ASCII."""
    lines = [b"; Melotar File v1.0", b"; $TITLE " + cp437("Café Σ"), b"; $SONGS BEGIN",
             b"; $SONG 1", b"x", b"; $SONG ENDS", b"; $SONG 2", b"cdeg", b"; $SONG ENDS", b"; $SONGS END",
             b"; $EOF", b"; $SONG TITLE 2 " + cp437("Öde für Elise")]
    path = os.path.join(work, "songs.tun")
    with open(path, "wb") as out:
        out.write(b"".join(line + b"\r\n" for line in lines))
    return path


def tags_of(info):
    tags = {}
    for holder in info.get("streams", []) + [info.get("format", {})]:
        for key, value in holder.get("tags", {}).items():
            tags[key.lower()] = value
    return tags


def main():
    work = tempfile.mkdtemp(prefix="melotar-exports-")
    try:
        songs = collection(work)
        for kind in KINDS:
            for where in ["file", "pipe"]:
                for what, args in [("empty line", ["line", "x"]), ("empty song", ["render", songs, "-s", "1"])]:
                    name = f"{what} as {kind} to a {where}"
                    path = os.path.join(work, f"empty-{where}.{kind}")
                    if os.path.exists(path):
                        os.remove(path)
                    result = render_to(path, kind, where, args)
                    check(result.returncode == 0, f"{name}: melotar exits 0")
                    info = probe(path)
                    check(info is not None and len(info.get("streams", [])) == 1, f"{name}: ffprobe opens it")
                    decoded = run(decoder(kind, path, work))
                    check(decoded.returncode == 0, f"{name}: {decoder(kind, path, work)[0]} decodes it "
                                                   f"({decoded.stderr.decode(errors='replace').strip()[:200]})")

                name = f"titles as {kind} to a {where}"
                path = os.path.join(work, f"titled-{where}.{kind}")
                if os.path.exists(path):
                    os.remove(path)
                render_to(path, kind, where, ["render", songs, "-s", "2"])
                info = probe(path)
                tags = tags_of(info) if info else {}
                check(tags.get("title") == "Öde für Elise", f"{name}: ffprobe's title {tags.get('title')!r}")
                check(tags.get("album") == "Café Σ", f"{name}: ffprobe's album {tags.get('album')!r}")
                if kind == "mp3":
                    data = open(path, "rb").read()
                    check(data[:4] == b"ID3\x04", f"{name}: begins with an ID3v2.4 tag: {data[:4]!r}")
                    check(tags.get("track") == "2/2", f"{name}: track/total {tags.get('track')!r}")
                    check(tags.get("encoder") == "Melotar", f"{name}: software {tags.get('encoder')!r}")
                    v1 = data[-128:]
                    check(v1[:3] == b"TAG" and v1[3:33].rstrip(b"\0") == "Öde für Elise".encode("latin-1"),
                          f"{name}: ID3v1 title in Latin-1: {v1[3:33]!r}")
                    check(v1[63:93].rstrip(b"\0") == b"Caf\xe9 ?", f"{name}: ID3v1 album, Σ as ?: {v1[63:93]!r}")
                    check(v1[125] == 0 and v1[126] == 2, f"{name}: ID3v1 track {v1[126]}")
                    shown = run(["mpg123", "-t", path]).stderr.decode("utf-8", errors="replace")
                    check("Title:   Öde für Elise" in shown, f"{name}: mpg123 shows the title: {shown[:300]!r}")
                    check("Album:   Café Σ" in shown, f"{name}: mpg123 shows the album")
                elif kind != "wav":
                    check(tags.get("track") == "2", f"{name}: track {tags.get('track')!r}")
                    if where == "file" or kind == "flac":
                        check(tags.get("tracktotal") == "2", f"{name}: TRACKTOTAL {tags.get('tracktotal')!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failure(s)")
        sys.exit(1)
    print("PASS")


main()
