"""A small client of chromedriver's WebDriver protocol (JSON over HTTP, the
standard library alone), and the local static server the page is loaded
from. Headless Debian Chromium; --no-sandbox only when running as root."""
import base64
import http.server
import json
import os
import shutil
import socket
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def browser_paths():
    """(chromium, chromedriver) or None where either is missing."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver") or (
        "/usr/lib/chromium/chromedriver" if os.access("/usr/lib/chromium/chromedriver", os.X_OK) else None)
    return (chromium, driver) if chromium and driver else None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        QuietHandler.requests.append(self.path)
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class StaticServer:
    """python3 -m http.server's handler over `root`, on a free port, in a thread."""

    def __init__(self, root):
        handler = lambda *a, **k: QuietHandler(*a, directory=root, **k)
        socketserver.TCPServer.allow_reuse_address = True
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class WebDriverError(RuntimeError):
    pass


class Browser:
    def __init__(self, chromium, driver, width=1280, height=800):
        self.port = free_port()
        self.profile = tempfile.mkdtemp(prefix="melotar-chromium-")
        self.log = open(os.path.join(self.profile, "driver.log"), "w")
        self.driver = subprocess.Popen([driver, "--port=%d" % self.port], stdout=self.log, stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + 20
        while True:
            try:
                self._request("GET", "/status")
                break
            except (OSError, WebDriverError):
                if time.time() > deadline or self.driver.poll() is not None:
                    raise WebDriverError("chromedriver did not start")
                time.sleep(0.1)
        args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile + "/profile",
                "--autoplay-policy=no-user-gesture-required", "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome", "goog:chromeOptions": {
            "binary": chromium, "args": args,
            "prefs": {"download.default_directory": self.profile + "/downloads"}}}}}
        self.session = self._request("POST", "/session", caps)["sessionId"]

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                answer = json.loads(response.read())
        except urllib.error.HTTPError as error:
            answer = json.loads(error.read() or b"{}")
            raise WebDriverError(json.dumps(answer.get("value", answer))[:2000])
        return answer.get("value", answer)

    def call(self, method, path, body=None):
        return self._request(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self.call("POST", "/url", {"url": url})

    def run(self, script, *args):
        """Runs an async script: its last argument is the callback."""
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)})

    def evaluate(self, expression):
        """The value of an expression that may be a promise; a rejection is raised."""
        script = ("const done = arguments[arguments.length - 1];"
                  "Promise.resolve().then(() => (%s)).then((value) => done({value}),"
                  " (error) => done({error: String(error && error.message || error)}));") % expression
        result = self.run(script)
        if "error" in result:
            raise WebDriverError(result["error"])
        return result.get("value")

    def element(self, css):
        found = self.call("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def send_files(self, css, paths):
        # chromedriver takes canonical paths only.
        text = "\n".join(os.path.realpath(path) for path in paths)
        self.call("POST", "/element/%s/value" % self.element(css), {"text": text})

    def set_window(self, width, height):
        self.call("POST", "/window/rect", {"width": width, "height": height})

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.call("GET", "/screenshot")))

    def wait_for(self, expression, seconds=30):
        deadline = time.time() + seconds
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.time() > deadline:
                raise WebDriverError("timed out waiting for " + expression)
            time.sleep(0.05)

    def close(self):
        try:
            self.call("DELETE", "")
        except (OSError, WebDriverError):
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
