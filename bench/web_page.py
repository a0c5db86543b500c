"""The web page's figures: the size of the compiled engine (as served and
gzip-compressed), the time from loading the page to its engine answering,
and the time to list the songs of a world of over 1 MB (made at run time
from ../shared/worlds/enigma.zzt by repeating its boards), each the median
of several runs in headless Chromium from a local static server.

    python3 bench/web_page.py [WEB-DIR [SHARED-DIR]]
"""
import gzip
import os
import statistics
import struct
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from webdriver import Browser, StaticServer, browser_paths  # noqa: E402

RUNS = 5


def large_world(source, path, least_bytes=1 << 20):
    """A world of `least_bytes` or more: the boards of `source` after its own, again and again."""
    with open(source, "rb") as world:
        data = world.read()
    boards, at = [], 512
    for _ in range(struct.unpack("<h", data[2:4])[0] + 1):
        size = struct.unpack("<H", data[at:at + 2])[0]
        boards.append(data[at:at + 2 + size])
        at += 2 + size
    chosen = list(boards)
    while 512 + sum(map(len, chosen)) < least_bytes:
        chosen += boards[1:]
    header = bytearray(data[:512])
    header[2:4] = struct.pack("<h", len(chosen) - 1)
    with open(path, "wb") as out:
        out.write(bytes(header) + b"".join(chosen))
    return os.path.getsize(path)


def main():
    web = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    shared = sys.argv[2] if len(sys.argv) > 2 else "../shared"
    if not os.path.exists(os.path.join(web, "index.html")):
        print("web page: not built (make web)")
        return 1
    if browser_paths() is None:
        print("web page: chromium and chromedriver are needed (scripts/bootstrap web)")
        return 1
    wasm = os.path.join(web, "melotar-engine.wasm")
    with open(wasm, "rb") as engine:
        wasm_bytes = engine.read()
    page_bytes = sum(os.path.getsize(os.path.join(web, name)) for name in os.listdir(web))
    page_gzip = 0
    for name in os.listdir(web):
        with open(os.path.join(web, name), "rb") as part:
            page_gzip += len(gzip.compress(part.read(), 9))
    print("engine .wasm:        %8d bytes, %8d gzip -9" % (len(wasm_bytes), len(gzip.compress(wasm_bytes, 9))))
    print("whole page:          %8d bytes, %8d gzip -9" % (page_bytes, page_gzip))

    work = tempfile.mkdtemp(prefix="melotar-web-bench-")
    world = os.path.join(work, "LARGE.ZZT")
    enigma = os.path.join(shared, "worlds", "enigma.zzt")
    world_size = large_world(enigma, world) if os.path.exists(enigma) else 0
    server = StaticServer(web)
    browser = Browser(*browser_paths())
    try:
        ready, listed, songs = [], [], 0
        for _ in range(RUNS):
            started = time.perf_counter()
            browser.open(server.url + "index.html")
            browser.wait_for("typeof MelotarPage !== 'undefined' && MelotarPage.ready()", 30)
            ready.append((time.perf_counter() - started) * 1000)
            if world_size:
                browser.send_files("#files", [world])
                browser.wait_for("MelotarPage.lastOpenMs() !== undefined", 60)
                listed.append(browser.evaluate("MelotarPage.lastOpenMs()"))
                songs = browser.evaluate("document.querySelectorAll('#song-list .song').length")
        print("page to engine ready: %7.1f ms (median of %d loads; min %.1f, max %.1f)"
              % (statistics.median(ready), RUNS, min(ready), max(ready)))
        if world_size:
            print("list a %d-byte world (%d songs): %.1f ms (median of %d; min %.1f, max %.1f)"
                  % (world_size, songs, statistics.median(listed), RUNS, min(listed), max(listed)))
        else:
            print("listing: %s is absent" % enigma)
    finally:
        browser.close()
        server.close()
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
