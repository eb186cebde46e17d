#!/usr/bin/env python3
"""Times the whole program in a pseudo-terminal, and its peers as plain processes.

    pty_run.py [--cpus LIST] open PROGRAM DOCUMENT
        from the start to the viewer's first screen (the status line drawn)
    pty_run.py [--cpus LIST] search PROGRAM DOCUMENT WORD down|up
        from the Enter that starts an F5 search to the "Text not found" box; up searches from
        the end of the document
    pty_run.py [--cpus LIST] end PROGRAM DOCUMENT
        open, End, quit: the memory of paging to the end
    pty_run.py [--cpus LIST] less DOCUMENT end|WORD
        less -S on the same document: End (G), or a search for WORD
    pty_run.py [--cpus LIST] time COMMAND...
        one run of a command, its output thrown away

Each prints one line: the milliseconds of the timed part and the peak resident memory of the
program (KiB). The terminal is 80 x 25, TERM=xterm-256color; --cpus pins the program (not
this driver) to the listed processors, as taskset -c does.
"""

import os
import pty
import select
import struct
import sys
import termios
import time
import fcntl

ROWS, COLUMNS = 25, 80
TIMEOUT = 120.0


def parse_cpus(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


class Session:
    """A program on a pseudo-terminal: what it writes, and keys sent to it."""

    def __init__(self, argv, cpus=None):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            if cpus:
                os.sched_setaffinity(0, cpus)
            os.environ["TERM"] = "xterm-256color"
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.started = time.perf_counter()

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 1 << 16)
        except OSError:  # the program has ended
            return False
        self.output += chunk
        return bool(chunk)

    def wait_for(self, text, since=0):
        """The time at which text has appeared in the output after byte since."""
        deadline = time.perf_counter() + TIMEOUT
        while text.encode() not in self.output[since:]:
            if time.perf_counter() > deadline:
                raise SystemExit(f"timed out waiting for {text!r}")
            self.read(0.5)
        return time.perf_counter()

    def settle(self, seconds=0.3):
        """Reads until the program has written nothing for a while."""
        while self.read(seconds):
            pass

    def send(self, keys):
        os.write(self.fd, keys.encode())

    def peak_memory(self):
        """The program's peak resident memory so far in KiB: of its own image, not of this
        driver's, which the rusage of a forked child would count."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise SystemExit("no VmHWM for the program")

    def finish(self, keys, then=""):
        """Sends keys that end the program (then, once it has drawn what they lead to); its peak
        resident memory in KiB."""
        peak = self.peak_memory()
        self.send(keys)
        if then:
            self.settle()
            self.send(then)
        deadline = time.perf_counter() + TIMEOUT
        while time.perf_counter() < deadline:
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                os.close(self.fd)
                return peak
            self.read(0.05)
        raise SystemExit("the program did not end")


VIEWER_SHOWN = "ESC for Menu"
END, DOWN, F5, ESCAPE = "\x1b[F", "\x1b[B", "\x1b[15~", "\x1b"
QUIT = "\x10Y"  # Ctrl-P, Y: leave without saving, then a key for the caution box


def run_open(program, document, cpus):
    session = Session([program, document], cpus)
    shown = session.wait_for(VIEWER_SHOWN)
    session.settle()
    return shown - session.started, session.finish(QUIT, " ")


def run_search(program, document, word, direction, cpus):
    session = Session([program, document], cpus)
    session.wait_for(VIEWER_SHOWN)
    session.settle()
    if direction == "up":
        session.send(END)
        session.settle()
        # The menu bar, its Find pull-down, whose fourth item cycles the mode: Down, Up. A lone
        # Esc is told from an Alt key by the pause after it.
        for keys in (ESCAPE, "f", DOWN * 3):
            session.send(keys)
            session.settle()
        since = len(session.output)
        session.send("\r")
        session.wait_for("UP", since)  # the item as it is drawn again: only what changed
        for keys in (ESCAPE, ESCAPE):
            session.send(keys)
            session.settle()
    session.send(F5)
    session.wait_for("Enter text to search for", len(session.output))
    session.send(word)
    session.settle()
    since = len(session.output)
    session.send("\r")
    started = time.perf_counter()
    found = session.wait_for("Text not found", since)
    session.settle()
    session.send(" ")
    session.settle()
    return found - started, session.finish(QUIT, " ")


def run_end(program, document, cpus):
    session = Session([program, document], cpus)
    session.wait_for(VIEWER_SHOWN)
    session.settle()
    session.send(END)
    session.settle()
    return 0.0, session.finish(QUIT, " ")


def run_less(document, what, cpus):
    session = Session(["less", "-S", document], cpus)
    session.settle()
    if what == "end":
        session.send("G")
        session.wait_for("(END)", len(session.output))
    else:
        session.send("/" + what + "\r")
        session.wait_for("Pattern not found", len(session.output))
    session.settle()
    return 0.0, session.finish("q")


def run_time(command, cpus):
    started = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        if cpus:
            os.sched_setaffinity(0, cpus)
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 1)
        os.execvp(command[0], command)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - started
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) > 1:
        raise SystemExit(f"{command[0]} failed")
    return elapsed, 0


def main(args):
    cpus = None
    if args[:1] == ["--cpus"]:
        cpus, args = parse_cpus(args[1]), args[2:]
    kind, rest = args[0], args[1:]
    if kind == "open":
        seconds, rss = run_open(rest[0], rest[1], cpus)
    elif kind == "search":
        seconds, rss = run_search(rest[0], rest[1], rest[2], rest[3], cpus)
    elif kind == "end":
        seconds, rss = run_end(rest[0], rest[1], cpus)
    elif kind == "less":
        seconds, rss = run_less(rest[0], rest[1], cpus)
    elif kind == "time":
        seconds, rss = run_time(rest, cpus)
    else:
        raise SystemExit(__doc__)
    print(f"{seconds * 1000:.1f}\t{rss}")


if __name__ == "__main__":
    main(sys.argv[1:])
