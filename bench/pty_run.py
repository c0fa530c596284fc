#!/usr/bin/env python3
"""Runs a command on a fresh pseudo-terminal of a given size and keeps every
byte the command sends to the terminal.

    pty_run.py [--rows R] [--columns C] OUTPUT COMMAND [ARGUMENT...]

OUTPUT receives the bytes; the exit status is the command's (128 + n when a
signal n ended it).  The terminal is the command's controlling terminal and
its standard input, output and error, as in an interactive shell.
"""
import argparse
import fcntl
import os
import pty
import struct
import sys
import termios


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("output")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("no command")

    pid, master = pty.fork()
    if pid == 0:
        try:
            size = struct.pack("HHHH", args.rows, args.columns, 0, 0)
            fcntl.ioctl(0, termios.TIOCSWINSZ, size)
            os.execvp(args.command[0], args.command)
        finally:
            os._exit(127)

    sent = bytearray()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the command closed its side
            break
        if not chunk:
            break
        sent += chunk
    _, status = os.waitpid(pid, 0)
    os.close(master)
    with open(args.output, "wb") as out:
        out.write(sent)
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
