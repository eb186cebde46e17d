#!/usr/bin/env python3
"""How soon the program stops an index build: Esc or SIGTERM while it indexes a document.

    stop_time.py PROGRAM DOCUMENT [CPU [AFTER_MS [ROUNDS]]]

Each round deletes the document's index, starts the program in a pseudo-terminal (80 x 25,
TERM=xterm-256color) pinned to CPU (default 0), and AFTER_MS (default 100) later, while the
"indexing" box shows, sends Esc or SIGTERM in turn. It prints, per round, how many ms passed
until the program ended (a stopped build ends it: 1 after Esc, 143 after SIGTERM). A lone Esc
waits some 50 ms to be told from the start of a key sequence, and that is in its figure. Pick a
document whose build on one CPU takes longer than AFTER_MS (1 GB takes about 240 ms on the
machine of bench/README.md).
"""

import os
import signal
import sys
import time

from pty_run import Session


def stop_once(program, document, cpu, after_ms, how):
    index = os.path.splitext(document)[0] + ".ARI"
    if os.path.exists(index):
        os.remove(index)
    session = Session([program, document], {cpu})
    session.wait_for("indexing")
    while time.perf_counter() - session.started < after_ms / 1000:
        session.read(0.001)
    sent = time.perf_counter()
    if how == "esc":
        session.send("\x1b")
    else:
        os.kill(session.pid, signal.SIGTERM)
    while os.waitpid(session.pid, os.WNOHANG)[0] != session.pid:
        session.read(0.001)
    return (time.perf_counter() - sent) * 1000


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    program, document = sys.argv[1], sys.argv[2]
    cpu = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    after_ms = float(sys.argv[4]) if len(sys.argv) > 4 else 100
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 5
    for _ in range(rounds):
        for how in ("esc", "sigterm"):
            print(f"{how}\t{stop_once(program, document, cpu, after_ms, how):.1f}")


if __name__ == "__main__":
    main()
