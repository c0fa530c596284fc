#!/usr/bin/env python3
"""Runs a command on a fresh pseudo-terminal of a given size and keeps every
byte the command sends to the terminal.

    pty_run.py [--rows R] [--columns C] [--key KEY]... OUTPUT COMMAND [ARGUMENT...]

OUTPUT receives the bytes; the exit status is the command's (128 + n when a
signal n ended it).  The terminal is the command's controlling terminal and
its standard input, output and error, as in an interactive shell.

With --key, each KEY (Python escapes: '\\x1bOB' is Down) is typed in turn
once the command's output has been quiet for a while, and the bytes sent
after the n-th key go to OUTPUT.n instead (OUTPUT keeps those before the
first).  A command still running a few seconds after the last key is
killed.
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

QUIET = 0.3  # seconds without output: the command waits for a key


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--key", action="append", default=[])
    parser.add_argument("output")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("no command")
    keys = [key.encode().decode("unicode_escape").encode("latin-1") for key in args.key]

    pid, master = pty.fork()
    if pid == 0:
        try:
            size = struct.pack("HHHH", args.rows, args.columns, 0, 0)
            fcntl.ioctl(0, termios.TIOCSWINSZ, size)
            os.execvp(args.command[0], args.command)
        finally:
            os._exit(127)

    parts = [bytearray()]
    deadline = None
    while True:
        timeout = QUIET if keys else (None if deadline is None else max(0, deadline - time.time()))
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            if keys:
                os.write(master, keys.pop(0))
                parts.append(bytearray())
                if not keys:
                    deadline = time.time() + 5
                continue
            os.kill(pid, signal.SIGKILL)
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the command closed its side
            break
        if not chunk:
            break
        parts[-1] += chunk
    _, status = os.waitpid(pid, 0)
    os.close(master)
    for n, part in enumerate(parts):
        with open(args.output if n == 0 else "%s.%d" % (args.output, n), "wb") as out:
            out.write(part)
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
