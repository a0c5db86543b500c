"""The web page in headless Chromium, loaded from a local static server:
worlds, a ZIP of two worlds and bad files opened through the page's file
picker, their songs listed as melotar info gives them; a song's WAV file made
by the page equal byte for byte to melotar render's, and a song played
through the page's AudioWorklet in an OfflineAudioContext equal sample for
sample to the same render; screenshots at a desktop's and a phone's size.

    web_page_test.py WEB-DIR MELOTAR SHARED-DIR SCREENSHOT-DIR
"""
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Browser, StaticServer, browser_paths  # noqa: E402

WEB, MELOTAR, SHARED, SHOTS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WORLDS = os.path.join(SHARED or "", "worlds")


def data_chunk(wav):
    """The samples of a WAV file (its data chunk)."""
    at = 12
    while at + 8 <= len(wav):
        chunk, size = wav[at:at + 4], struct.unpack("<I", wav[at + 4:at + 8])[0]
        if chunk == b"data":
            return wav[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    raise AssertionError("no data chunk")


def melotar(*args):
    return subprocess.run([MELOTAR, *args], check=True, capture_output=True, text=True).stdout


class PageSession(unittest.TestCase):
    """One browser and one server for a class's tests, and their fixtures."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="melotar-web-test-")
        # The players' collections of the worlds, made by melotar, to compare with.
        # A board file: the second board of TOWN.ZZT, its size field first.
        cls.board = os.path.join(cls.work, "ROOM.BRD")
        with open(os.path.join(WORLDS, "TOWN.ZZT"), "rb") as world:
            town = world.read()
        first = 512 + 2 + struct.unpack("<H", town[512:514])[0]
        with open(cls.board, "wb") as board:
            board.write(town[first:first + 2 + struct.unpack("<H", town[first:first + 2])[0]])
        melotar("extract", "-q", "-f", "--titles", "-d", cls.work,
                os.path.join(WORLDS, "TOWN.ZZT"), os.path.join(WORLDS, "MONSTER.SZT"), cls.board)
        cls.archive = os.path.join(cls.work, "TWO.ZIP")
        with zipfile.ZipFile(cls.archive, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(os.path.join(WORLDS, "TOWN.ZZT"), "TOWN.ZZT")
            archive.write(os.path.join(WORLDS, "MONSTER.SZT"), "MONSTER.SZT")
        cls.server = StaticServer(WEB)
        cls.browser = Browser(*browser_paths())

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        subprocess.run(["rm", "-rf", cls.work], check=False)

    def fixture(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def load(self):
        self.browser.open(self.server.url + "index.html")
        self.browser.wait_for("typeof MelotarPage !== 'undefined' && MelotarPage.ready()")

    def open_files(self, *paths):
        """Opens the files through the page's picker; returns the groups and the message."""
        self.load()
        self.browser.send_files("#files", list(paths))
        self.browser.wait_for("!MelotarPage.message().startsWith('Opening')", 60)
        return self.browser.evaluate("MelotarPage.groups()"), self.browser.evaluate("MelotarPage.message()")

    def info(self, path):
        return json.loads(melotar("info", "--json", path))[0]

    def keys(self, text):
        self.browser.call("POST", "/element/%s/value" % self.browser.element("#song-list"), {"text": text})



class WebPage(PageSession):
    def test_worlds_list_their_songs_as_melotar_info_gives_them(self):
        for path in (os.path.join(WORLDS, "TOWN.ZZT"), os.path.join(WORLDS, "MONSTER.SZT"), self.board):
            world = os.path.splitext(os.path.basename(path))[0]
            with self.subTest(world=world):
                groups, message = self.open_files(path)
                expected = self.info(os.path.join(self.work, world + ".tun"))
                self.assertEqual(len(groups), 1, message)
                songs = groups[0]["songs"]
                self.assertGreater(len(songs), 0)
                self.assertEqual(len(songs), self.info(path)["songCount"])
                self.assertEqual([s["title"] for s in songs], [s["title"] for s in expected["songs"]])
                self.assertEqual([s["seconds"] for s in songs], [s["playingSeconds"] for s in expected["songs"]])
                self.assertEqual(groups[0]["title"], expected["title"])
                # The list on the page shows them.
                shown = self.browser.evaluate("document.querySelectorAll('#song-list .song').length")
                self.assertEqual(shown, len(songs))

    def test_dropped_files_open_as_picked_ones_do(self):
        self.load()
        with open(os.path.join(WORLDS, "TOWN.ZZT"), "rb") as world:
            town = base64.b64encode(world.read()).decode()
        with open(self.archive, "rb") as archive:
            two = base64.b64encode(archive.read()).decode()
        self.browser.evaluate(
            "(() => { const file = (name, text) => new File([Uint8Array.from(atob(text), c => c.charCodeAt(0))], name);"
            " const data = new DataTransfer(); data.items.add(file('TOWN.ZZT', '%s')); data.items.add(file('TWO.ZIP', '%s'));"
            " document.body.dispatchEvent(new DragEvent('dragover', {bubbles: true, cancelable: true, dataTransfer: data}));"
            " document.body.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: data})); })()"
            % (town, two))
        self.browser.wait_for("MelotarPage.groups().length === 2", 60)
        groups = self.browser.evaluate("MelotarPage.groups()")
        town_songs = self.info(os.path.join(self.work, "TOWN.tun"))["songs"]
        monster_songs = self.info(os.path.join(self.work, "MONSTER.tun"))["songs"]
        self.assertEqual([g["name"] for g in groups], ["TOWN.ZZT", "TWO.ZIP"])
        self.assertEqual(len(groups[0]["songs"]), len(town_songs))
        self.assertEqual(len(groups[1]["songs"]), len(town_songs) + len(monster_songs))
        self.assertFalse(self.browser.evaluate("document.body.classList.contains('dragging')"))

    def test_an_archive_lists_each_world_under_its_name(self):
        groups, message = self.open_files(self.archive)
        self.assertEqual(len(groups), 1, message)
        songs = groups[0]["songs"]
        town = self.info(os.path.join(self.work, "TOWN.tun"))["songs"]
        monster = self.info(os.path.join(self.work, "MONSTER.tun"))["songs"]
        self.assertEqual(len(songs), len(town) + len(monster))
        self.assertEqual(songs[0]["title"], "TOWN: " + town[0]["title"])
        self.assertEqual(songs[len(town)]["title"], "MONSTER: " + monster[0]["title"])
        self.assertEqual([s["world"] for s in songs], ["TOWN.ZZT"] * len(town) + ["MONSTER.SZT"] * len(monster))
        headings = self.browser.evaluate("[...document.querySelectorAll('#song-list .group')].map(e => e.textContent)")
        self.assertEqual(headings[1:], ["TOWN.ZZT", "MONSTER.SZT"])

    def test_the_pages_wav_file_is_melotar_renders_byte_for_byte(self):
        self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))
        tun = os.path.join(self.work, "TOWN.tun")
        cases = [("jukebox", 48000, 100, [1]), ("studio", 44100, 100, [1]), ("zzt", 22050, 100, [1]),
                 ("jukebox", 48000, 35, [1]), ("jukebox", 44100, 100, [1, 2, 3])]
        for translator, rate, volume, songs in cases:
            with self.subTest(translator=translator, rate=rate, volume=volume, songs=songs):
                page = base64.b64decode(self.browser.evaluate(
                    "MelotarPage.wav(0, %s, %d, '%s', %d)" % (json.dumps(songs), rate, translator, volume)))
                reference = os.path.join(self.work, "reference.wav")
                choice = ["--engine", "zzt"] if translator == "zzt" else ["--translator", translator]
                song_args = [arg for song in songs for arg in ("-s", str(song))]
                melotar("render", "-q", "-f", *choice, "--rate", str(rate), "--volume", str(volume), *song_args,
                        "-o", reference, tun)
                with open(reference, "rb") as wav:
                    expected = wav.read()
                self.assertGreater(len(data_chunk(expected)), 1000)
                self.assertEqual(data_chunk(page), data_chunk(expected))
                self.assertEqual(page, expected)

    def test_the_wav_buttons_download_melotar_renders_files(self):
        downloads = tempfile.mkdtemp(prefix="downloads-", dir=self.work)
        tun = os.path.join(self.work, "TOWN.tun")
        # (button, translator, volume, WAV rate, the file's name, melotar's songs)
        cases = [("#wav-song", "jukebox", 100, 48000, "1 Room One_ Town of ZZT.wav", ["-s", "1"]),
                 ("#wav-song", "studio", 100, 44100, "1 Room One_ Town of ZZT.wav", ["-s", "1"]),
                 ("#wav-all", "jukebox", 60, 22050, "TOWN.wav", [])]
        for button, translator, volume, rate, name, songs in cases:
            with self.subTest(button=button, translator=translator):
                self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))
                self.browser.call("POST", "/goog/cdp/execute", {"cmd": "Browser.setDownloadBehavior", "params": {
                    "behavior": "allow", "downloadPath": downloads}})
                self.browser.evaluate(
                    "(() => { for (const [id, value] of [['translator', '%s'], ['volume', '%d'], ['wav-rate', '%d']]) {"
                    " const e = document.getElementById(id); e.value = value;"
                    " e.dispatchEvent(new Event('change')); } })()" % (translator, volume, rate))
                self.browser.call("POST", "/element/%s/click" % self.browser.element(button), {})
                path = os.path.join(downloads, name)
                self.browser.wait_for("MelotarPage.message().startsWith('Made')", 60)
                deadline = time.time() + 30
                while not os.path.exists(path) and time.time() < deadline:
                    time.sleep(0.05)
                with open(path, "rb") as wav:
                    page = wav.read()
                os.remove(path)
                reference = os.path.join(self.work, "reference.wav")
                melotar("render", "-q", "-f", "--translator", translator, "--rate", str(rate), "--volume", str(volume),
                        *songs, "-o", reference, tun)
                with open(reference, "rb") as wav:
                    self.assertEqual(page, wav.read())

    def test_a_song_through_the_worklet_plays_the_samples_of_the_render(self):
        self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))
        reference = os.path.join(self.work, "reference.wav")
        for translator, rate in (("jukebox", 44100), ("studio", 48000)):
            with self.subTest(translator=translator, rate=rate):
                melotar("render", "-q", "-f", "--translator", translator, "--rate", str(rate), "-s", "1",
                        "-o", reference, os.path.join(self.work, "TOWN.tun"))
                with open(reference, "rb") as wav:
                    expected = data_chunk(wav.read())
                seconds = len(expected) / 2 / rate + 0.25
                played = self.browser.evaluate(
                    "MelotarPage.playOffline(0, 1, %d, %f, '%s', 100)" % (rate, seconds, translator))
                pcm = base64.b64decode(played["pcm"])
                self.assertEqual(played["totalSamples"] * 2, len(expected))
                self.assertEqual(pcm[:len(expected)], expected)
                self.assertEqual(pcm[len(expected):], bytes(len(pcm) - len(expected)))

    def test_bad_files_give_their_messages(self):
        garbage = bytes(range(256)) * 64
        with open(self.archive, "rb") as archive:
            zipped = archive.read()
        # One world's data spoiled inside the archive: its CRC no longer holds.
        spoiled = bytearray(zipped)
        spoiled[200] ^= 0xFF
        cases = [
            ([os.path.join(WORLDS, "BOOFX-D2.ZZT")], "damaged at board 3", 1),
            ([self.fixture("NOTES.ZZT", b"These are notes, not a world.\r\n" * 20)],
             "NOTES.ZZT: not a ZZT or Super ZZT world", 0),
            ([self.fixture("EMPTY.ZZT", b"")], "EMPTY.ZZT: is empty", 0),
            ([os.path.join(WORLDS, "XPUZZLE.ZZT")], "XPUZZLE.ZZT: holds no songs", 1),
            ([self.fixture("NOISE.TUN", garbage)], "NOISE.TUN: not a TUN collection", 0),
            ([self.fixture("NOISE.ZIP", garbage)], "NOISE.ZIP: not a ZIP archive that can be read", 0),
            ([self.fixture("CUT.ZIP", zipped[:5000])], "CUT.ZIP: not a ZIP archive that can be read", 0),
            ([self.fixture("SPOILED.ZIP", bytes(spoiled))], "SPOILED.ZIP/TOWN.ZZT: its", 1),
        ]
        for paths, expected, groups_listed in cases:
            with self.subTest(file=os.path.basename(paths[0])):
                groups, message = self.open_files(*paths)
                self.assertIn(expected, message)
                # The file is named once, by its own name, never by the page's copy.
                self.assertNotIn("melotar-page-", message)
                self.assertNotIn(os.path.basename(paths[0]) + ": " + os.path.basename(paths[0]), message)
                self.assertEqual(len(groups), groups_listed, message)
                # The page goes on working: a good world opens after it.
                self.browser.send_files("#files", [os.path.join(WORLDS, "TOWN.ZZT")])
                self.browser.wait_for("MelotarPage.groups().length === %d" % (groups_listed + 1), 60)

    def test_a_call_the_engine_takes_too_long_over_is_stopped_and_the_page_goes_on(self):
        self.load()
        self.browser.evaluate("MelotarPage.setCallSeconds(0.001)")
        self.browser.send_files("#files", [os.path.join(WORLDS, "TOWN.ZZT")])
        self.browser.wait_for("MelotarPage.message().includes('took longer than')", 30)
        self.assertIn("TOWN.ZZT: it took longer than 0.001 s, so the page stopped it",
                      self.browser.evaluate("MelotarPage.message()"))
        self.assertEqual(self.browser.evaluate("MelotarPage.groups()"), [])
        # A fresh engine took the stopped one's place.
        self.browser.evaluate("MelotarPage.setCallSeconds(30)")
        self.browser.send_files("#files", [os.path.join(WORLDS, "TOWN.ZZT")])
        self.browser.wait_for("MelotarPage.groups().length === 1", 60)

    def test_a_world_over_the_readers_limit_is_not_read(self):
        big = os.path.join(self.work, "HUGE.ZZT")
        with open(big, "wb") as out:
            out.truncate((64 << 20) + 1)  # sparse: nothing is written
        # In an archive: a member whose directory entry says it is larger.
        with zipfile.ZipFile(os.path.join(self.work, "HUGE.ZIP"), "w", zipfile.ZIP_STORED) as archive:
            archive.writestr("HUGE.ZZT", b"\xff\xff")
        with open(os.path.join(self.work, "HUGE.ZIP"), "rb") as archive:
            data = bytearray(archive.read())
        entry = data.rindex(b"PK\x01\x02")
        data[entry + 24:entry + 28] = struct.pack("<I", (64 << 20) + 1)
        zipped = self.fixture("HUGE.ZIP", bytes(data))
        for path, expected in ((big, "HUGE.ZZT: larger than 64 MB, not read"),
                               (zipped, "HUGE.ZIP/HUGE.ZZT: larger than 64 MB, not read")):
            with self.subTest(file=os.path.basename(path)):
                groups, message = self.open_files(path)
                self.assertEqual(groups, [])
                self.assertIn(expected, message)

    def test_screenshots_show_the_song_list_at_desktop_and_phone_sizes(self):
        # 320 px wide, the narrowest phone, as well: nothing wider than the page.
        os.makedirs(SHOTS, exist_ok=True)
        for width, height, mobile in ((1280, 800, False), (360, 740, True), (320, 640, True)):
            with self.subTest(width=width):
                self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))
                self.browser.call("POST", "/goog/cdp/execute", {"cmd": "Emulation.setDeviceMetricsOverride", "params": {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile}})
                # The list is on screen and no wider than the page.
                box = self.browser.evaluate(
                    "(() => { const r = document.querySelector('#song-list .song').getBoundingClientRect();"
                    " return {top: r.top, left: r.left, right: r.right, width: innerWidth, height: innerHeight,"
                    " scroll: document.documentElement.scrollWidth}; })()")
                self.assertEqual(box["width"], width)
                self.assertLess(box["top"], box["height"])
                self.assertGreaterEqual(box["left"], 0)
                self.assertLessEqual(box["right"], width)
                self.assertLessEqual(box["scroll"], width)
                path = os.path.join(SHOTS, "web-page-%dx%d.png" % (width, height))
                self.browser.screenshot(path)
                with open(path, "rb") as shot:
                    header = shot.read(24)
                self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", header[16:24]), (width, height))
                self.browser.call("POST", "/goog/cdp/execute",
                                  {"cmd": "Emulation.clearDeviceMetricsOverride", "params": {}})

    def test_keys_choose_play_pause_and_move_between_songs(self):
        down, up, enter, home, end, right, left = "\ue015", "\ue013", "\ue007", "\ue011", "\ue010", "\ue014", "\ue012"
        last = 22  # TOWN's 23 songs
        # (Repeat All, keys, the song then playing or None, paused)
        cases = [
            (False, down + down + enter, 2, False),
            (False, down + enter + "n", 2, False),
            (False, down + down + enter + "N" + right, 4, False),
            (False, down + down + enter + "p", 1, False),
            (False, down + down + enter + left + "P", 0, False),
            (False, down + up + up + enter, 0, False),
            (False, down + enter + " ", 1, True),
            (False, down + enter + "  ", 1, False),
            (False, " ", 0, False),  # Space with nothing playing plays the chosen song
            (False, enter + "p", 0, False),  # no song before the first without Repeat All
            (True, enter + "p", last, False),
            (False, end + enter + "n", last, False),
            (True, end + enter + "n", 0, False),
            (False, end + home + enter, 0, False),
            (False, down, None, None),  # choosing alone plays nothing
        ]
        self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))
        for repeat, keys, playing, paused in cases:
            with self.subTest(keys=keys.encode("unicode_escape").decode(), repeat=repeat):
                self.load()
                self.browser.send_files("#files", [os.path.join(WORLDS, "TOWN.ZZT")])
                self.browser.wait_for("MelotarPage.groups().length === 1")
                if repeat:
                    self.browser.call("POST", "/element/%s/click" % self.browser.element("#repeat"), {})
                self.browser.evaluate("document.getElementById('song-list').focus()")
                self.keys(keys)
                if playing is None:
                    self.browser.wait_for("MelotarPage.selected() === 1")
                    self.assertIsNone(self.browser.evaluate("MelotarPage.playing()"))
                    continue
                state = self.browser.wait_for(
                    "(p => p && p.index === %d && p.paused === %s && p)(MelotarPage.playing())"
                    % (playing, "true" if paused else "false"))
                self.assertEqual(state["index"], playing)
                self.assertEqual(self.browser.evaluate("document.getElementById('now-title').textContent"),
                                 self.browser.evaluate("MelotarPage.groups()[0].songs[%d].title" % playing))

    def test_the_page_asks_for_nothing_but_its_own_files(self):
        self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))
        asked = self.browser.evaluate("performance.getEntriesByType('resource').map(e => e.name)")
        for url in asked:
            self.assertTrue(url.startswith(self.server.url), url)


class WebPageOnTheClock(PageSession):
    """What plays on the audio device's own clock: the music line and the
    time as a song plays, and what comes after a song ends. Run serially."""

    def setUp(self):
        self.open_files(os.path.join(WORLDS, "TOWN.ZZT"))

    def start(self, index):
        self.browser.evaluate("document.getElementById('song-list').focus()")
        self.keys("\ue015" * index + "\ue007")
        self.browser.wait_for("(p => p && p.index === %d)(MelotarPage.playing())" % index)

    def test_the_music_line_and_the_time_follow_the_song(self):
        # (translator, the song's length as the page shows it)
        for translator, total in (("jukebox", "0:01.85"), ("studio", None)):
            with self.subTest(translator=translator):
                self.setUp()
                self.browser.evaluate("(e => { e.value = '%s'; e.dispatchEvent(new Event('change')); })"
                                      "(document.getElementById('translator'))" % translator)
                self.start(0)
                state = self.browser.wait_for("(p => p && p.played > 0.4 * p.total && p)(MelotarPage.playing())")
                self.assertTrue(state["marked"], state)
                if total:
                    self.assertEqual(self.browser.evaluate("document.getElementById('total').textContent"), total)
                self.assertNotEqual(self.browser.evaluate("document.getElementById('elapsed').textContent"), "0:00.00")
                shown = self.browser.evaluate("document.getElementById('music-line').textContent")
                self.assertTrue(shown.startswith(state["marked"]))

    def test_after_the_last_song_repeat_all_starts_again_and_without_it_playing_stops(self):
        for repeat, then in ((True, 0), (False, None)):
            with self.subTest(repeat=repeat):
                self.setUp()
                if repeat:
                    self.browser.call("POST", "/element/%s/click" % self.browser.element("#repeat"), {})
                self.start(22)
                if then is None:
                    self.browser.wait_for("MelotarPage.playing() === null", 60)
                    self.assertEqual(self.browser.evaluate("MelotarPage.selected()"), 22)
                else:
                    self.browser.wait_for("(p => p && p.index === %d)(MelotarPage.playing())" % then, 60)

    def test_shuffle_plays_another_song_next(self):
        self.browser.call("POST", "/element/%s/click" % self.browser.element("#shuffle"), {})
        self.start(5)
        self.browser.wait_for("(p => p && p.index !== 5)(MelotarPage.playing())", 60)


def main():
    if None in (WEB, MELOTAR, SHARED, SHOTS):
        print("usage: web_page_test.py WEB-DIR MELOTAR SHARED-DIR SCREENSHOT-DIR", file=sys.stderr)
        return 2
    if not os.path.exists(os.path.join(WEB, "index.html")):
        print("SKIP: the page is not built (make web builds it into %s)" % WEB)
        return 77
    if browser_paths() is None:
        print("SKIP: chromium and chromedriver are needed (scripts/bootstrap web installs them)")
        return 77
    if not os.path.isdir(WORLDS):
        print("SKIP: %s is absent" % WORLDS)
        return 77
    # A fifth argument runs that class alone; without it, all but the clock's.
    names = [sys.argv[5]] if len(sys.argv) > 5 else ["WebPage"]
    result = unittest.main(argv=[sys.argv[0], "-v", *names], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
