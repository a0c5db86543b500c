#!/usr/bin/env python3
"""The zsh completions of the four programs, typed into a real interactive
zsh through a pseudo-terminal: a word typed in part and Tab, then the line
is printed as the shell holds it. Then melotar's bash completion under zsh's
bashcompinit, which must complete without an error.

Usage: zsh_completion_test.py SOURCE-DIR BIN-DIR
Exit status 77 (skipped) when zsh is missing.
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE, BIN = sys.argv[1], sys.argv[2]
if shutil.which("zsh") is None:
    print("SKIP: zsh is missing")
    sys.exit(77)

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


class Zsh:
    def __init__(self, setup, folder):
        env = dict(os.environ, PATH=BIN + ":" + os.environ["PATH"], TERM="dumb", HOME=folder, PS1="> ")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe("zsh", ["zsh", "-f", "-i"], env)
        self.send(setup + "\n")
        self.read()

    def send(self, text):
        os.write(self.fd, text.encode())

    def read(self, quiet=0.4, most=5.0):
        """What the shell writes until it is quiet for `quiet` seconds."""
        out, end = b"", time.time() + most
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        return out.decode(errors="replace")

    def line_after_tab(self, typed):
        """The command line as zsh holds it after `typed` and one Tab."""
        self.send(typed + "\t")
        self.read()
        # To the start of the line, put a marker and "print -r --" before
        # the words, then run it: the shell prints its own line back.
        self.send("\x01print -r -- MARK \n")
        shown = self.read()
        for line in shown.replace("\r", "").split("\n"):
            if line.startswith("MARK "):
                return line[5:]
        return shown

    def listing(self, typed):
        """What zsh lists after `typed` and two Tabs; the line is then dropped."""
        self.send(typed + "\t\t")
        shown = self.read()
        self.send("\x03")
        self.read()
        return shown

    def close(self):
        self.send("exit\n")
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass


def main():
    folder = tempfile.mkdtemp(prefix="melotar-zsh-")
    try:
        for name in ["a.tun", "B.TUN", "c.wav", "e.ZZT", "f.zip", "notes.txt"]:
            open(os.path.join(folder, name), "w").close()
        os.mkdir(os.path.join(folder, "Tunes"))
        native = Zsh(f"fpath=({SOURCE}/completions/zsh $fpath); autoload -Uz compinit; compinit -u -D; "
                     "zstyle ':completion:*' list-rows-first true", folder)
        for typed, wanted in [
            ("melotar re", "melotar render "),
            ("melotar ex", "melotar extract "),
            ("melotar render --tr", "melotar render --translator"),
            ("melotar render --translator=st", "melotar render --translator=studio "),
            ("melotar render -t op", "melotar render -t opus "),
            ("melotar line --vol", "melotar line --volume"),
            ("melotar extract --ex", "melotar extract --exact "),
            ("melotar info e", "melotar info e.ZZT "),
            ("jukebox e", "jukebox e.ZZT "),
            ("notedesk a", "notedesk a.tun "),
            ("tunemine e", "tunemine e.ZZT "),
            ("tunemine e.ZZT a", "tunemine e.ZZT a.tun "),
        ]:
            # (print drops the blank after a finished word)
            got = native.line_after_tab(typed)
            check(got == wanted.rstrip(), f"zsh: [{typed}] + Tab gives [{got}], wanted [{wanted}]")
        listed = native.listing("melotar ")
        check(all(c in listed for c in ["info", "render", "line", "extract", "join", "help"]),
              f"zsh: melotar's commands are listed: {listed[-300:]!r}")
        listed = native.listing("jukebox ")
        check("a.tun" in listed and "f.zip" in listed and "notes.txt" not in listed,
              f"zsh: jukebox lists collections, worlds and archives only: {listed[-300:]!r}")
        native.close()

        bash = Zsh(f"autoload -Uz compinit bashcompinit; compinit -u -D; bashcompinit; "
                   f"source {SOURCE}/completions/melotar; source {SOURCE}/completions/jukebox", folder)
        for typed, wanted in [("melotar re", "melotar render "), ("melotar render -t fl", "melotar render -t flac "),
                              ("jukebox e", "jukebox e.ZZT ")]:
            bash.send(typed + "\t")
            shown = bash.read()
            check("not found" not in shown and "bad substitution" not in shown,
                  f"bash completion under zsh: [{typed}] + Tab prints no error: {shown!r}")
            bash.send("\x01print -r -- MARK \n")
            out = bash.read().replace("\r", "")
            got = next((line[5:] for line in out.split("\n") if line.startswith("MARK ")), out)
            check(got == wanted.rstrip(), f"bash completion under zsh: [{typed}] + Tab gives [{got}], wanted [{wanted}]")
        bash.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failure(s)")
        sys.exit(1)
    print("PASS")


main()
