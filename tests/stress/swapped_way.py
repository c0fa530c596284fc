#!/usr/bin/env python3
"""Root's `daycount /SE` while another user swaps a part of GTPATH for a link.

    tests/stress/swapped_way.py [--runs N] [--daycount PATH]

User nobody owns a directory on the way to the batch file, in a sticky
directory that root owns, and swaps it without pause for nobody's symbolic
link to a directory of root's (renameat2 with RENAME_EXCHANGE, both names
always there).  Root's runs, N of them (default 3000) for each way the part
can be named, may write the batch file into nobody's directory or refuse
nobody's link (status 3), but must never write into root's directory.

The ways:
  case    GTPATH's last part, named in another case: the case rule finds it
  above   a part above it, named in another case too

(A part named exactly is the kernel's to walk, under its own
protected_symlinks rule: where that is 0 the kernel follows nobody's link
with or without a swap, so that way is no test of the program.)

Needs root (runs as nobody for the swapper).  Not part of `make test`: it
takes a minute.  Exit status 0 when no run wrote into root's directory,
else 1.
"""

import argparse
import collections
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build", "release")
NOBODY = 65534
RENAME_EXCHANGE = 2
AT_FDCWD = -100

# name: (the part swapped, below st; GTPATH, below st; where root's link leads, below the top)
WAYS = {
    "case": ("bbs", "BBS", "victim/bbs"),
    "above": ("top", "TOP/BBS", "victim"),
}


def swap_forever(first, second):
    """As nobody: swaps the two names until killed."""
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)
    libc = ctypes.CDLL(None, use_errno=True)
    a, b = first.encode(), second.encode()
    while True:
        if libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
            os._exit(2)


def run_way(daycount, way, runs):
    part, gtpath, victim = WAYS[way]
    top = tempfile.mkdtemp(prefix="daycount-swap-")
    counts = collections.Counter()
    try:
        os.chmod(top, 0o755)
        st = os.path.join(top, "st")
        os.mkdir(st)
        os.chmod(st, 0o1777)
        os.makedirs(os.path.join(top, "victim", "bbs"))
        # nobody's directory (with bbs below it for "above") and link.
        nobody_dir = os.path.join(st, part)
        os.makedirs(os.path.join(nobody_dir, "bbs") if part == "top" else nobody_dir)
        link = os.path.join(st, "x1")
        os.symlink(os.path.join(top, victim), link)
        for path in (nobody_dir, os.path.join(nobody_dir, "bbs"), link):
            if os.path.lexists(path):
                os.lchown(path, NOBODY, NOBODY)
        watched = os.path.join(top, "victim", "bbs", "SETQUORB.BAT")
        swapper = os.fork()
        if swapper == 0:
            swap_forever(nobody_dir, link)
        try:
            env = {"PATH": "/usr/bin:/bin", "DAYCOUNT_CONSOLE": "text", "GTPATH": os.path.join(st, gtpath)}
            for _ in range(runs):
                done = subprocess.run([daycount, "/SE"], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE)
                if os.path.lexists(watched):
                    counts["into root's directory"] += 1
                    os.unlink(watched)
                elif done.returncode == 0:
                    counts["written into nobody's"] += 1
                elif b"belongs to 'nobody'" in done.stderr:
                    counts["nobody's link refused"] += 1
                else:
                    counts["other: status %d %s" % (done.returncode, done.stderr.decode(errors="replace").strip())] += 1
        finally:
            os.kill(swapper, signal.SIGKILL)
            os.waitpid(swapper, 0)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=3000)
    parser.add_argument("--daycount", default=os.path.join(BUILD, "daycount"))
    options = parser.parse_args()
    if os.geteuid() != 0:
        print("swapped_way.py: needs root (the attacker is user nobody)", file=sys.stderr)
        return 2
    bad = 0
    for way in WAYS:
        counts = run_way(os.path.abspath(options.daycount), way, options.runs)
        bad += counts["into root's directory"]
        print("%-6s %s" % (way, ", ".join("%s %d" % (what, n) for what, n in sorted(counts.items()))))
    print("runs into root's directory: %d" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
