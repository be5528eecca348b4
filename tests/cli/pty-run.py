#!/usr/bin/env python3
"""pty-run.py [--columns N] [--answer TEXT] [--stdout FILE] -- COMMAND...

Runs COMMAND with its standard input, output and error on a pseudo-terminal
of N columns (80 by default), the way a user's terminal would hold it. When
the terminal shows a question ending in "[y/N] ", TEXT and a line end are
typed. With --stdout, the command's standard output goes to FILE instead of
the terminal. Everything the terminal showed is written to our standard
output; the exit status is the command's.
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--answer")
    parser.add_argument("--stdout")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, args.columns, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        os.dup2(slave, 0)
        os.dup2(slave, 2)
        if args.stdout:
            out = os.open(args.stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(out, 1)
            os.close(out)
        else:
            os.dup2(slave, 1)
        os.close(master)
        os.close(slave)
        os.execvp(args.command[0], args.command)
    os.close(slave)

    shown = b""
    answered = args.answer is None
    deadline = time.monotonic() + 600
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1.0)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other end is closed: the command ended
            break
        if not chunk:
            break
        shown += chunk
        if not answered and shown.rstrip(b" ").endswith(b"[y/N]"):
            os.write(master, args.answer.encode() + b"\n")
            answered = True
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(shown.decode("utf-8", "replace"))
    sys.exit(os.waitstatus_to_exitcode(status) if hasattr(os, "waitstatus_to_exitcode") else status >> 8)


if __name__ == "__main__":
    main()
