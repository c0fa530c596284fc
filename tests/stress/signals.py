#!/usr/bin/env python3
"""Ending signals against the batch file's three write paths, at random times.

    tests/stress/signals.py [--runs N] [--jobs J] [--daycount PATH] [--failing-calls LIB]

For each write path of `daycount /SE` and each signal whose default action
ends the process, N runs (default 400) each get that signal after a random
delay, somewhere from its start to a little past its usual end.  After
every run the batch file must be the old one or the new one, never a mix,
and nothing but the batch file may be left in its directory.  SIGKILL,
which nothing can catch, is run too and counted apart: it may leave a
temporary (or, in place, a mix), and the next run that goes to its end
must remove the temporary.

The paths:
  unnamed   the temporary is an O_TMPFILE, named only for the rename
  named     a named temporary, as on a file system without O_TMPFILE
            (the test library tests/support/failing_calls.c makes O_TMPFILE
            fail)
  in-place  the directory takes no new file (mode 555, the run as user
            nobody): the old file is rewritten in place (needs root)

Not part of `make test`: it takes minutes.  Exit status 0 when no run left a
mixed file or a temporary (SIGKILL aside), else 1.
"""

import argparse
import multiprocessing
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build", "release")

OLD = b"daycount /SE:OLD_AND_LONGER_NAME\r\nSET OLD_AND_LONGER_NAME=99999"
NOBODY = 65534


def ending_signals():
    """Every signal whose default action ends the process, but SIGKILL."""
    names = ["SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE",
             "SIGUSR1", "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT",
             "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR", "SIGSYS"]
    numbers = [getattr(signal, name) for name in names if hasattr(signal, name)]
    numbers += range(signal.SIGRTMIN, signal.SIGRTMAX + 1)
    return sorted(set(int(n) for n in numbers))


def signal_name(number):
    if signal.SIGRTMIN <= number <= signal.SIGRTMAX:
        return "SIGRTMIN+%d" % (number - signal.SIGRTMIN)
    return signal.Signals(number).name


class Path:
    def __init__(self, name, program, library, root):
        self.name = name
        self.program = program
        self.library = library
        self.root = root

    def prepare(self, host):
        """The old batch file, before a run (root writes even where the run may not)."""
        batch = os.path.join(host, "SETQUORB.BAT")
        with open(batch, "wb") as out:
            out.write(OLD)
        os.chmod(batch, 0o666)

    def start(self, host):
        env = {"PATH": "/usr/bin:/bin", "GTPATH": host, "DAYCOUNT_CONSOLE": "none", "TZ": "UTC"}
        if self.name == "named":
            env["LD_PRELOAD"] = self.library
            env["NO_O_TMPFILE"] = "1"

        def as_nobody():
            os.setgid(NOBODY)
            os.setgroups([])
            os.setuid(NOBODY)

        return subprocess.Popen([self.program, "/SE"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                cwd="/", preexec_fn=as_nobody if self.name == "in-place" else None)


def new_bytes(program):
    day = subprocess.run([program, "--print"], env={"TZ": "UTC"}, capture_output=True,
                         check=True).stdout.decode().strip()
    return ("daycount /SE:NMAIL$\r\nSET NMAIL$=%s" % day).encode()


def usual_run_time(path, host):
    """How long a run lives once started, as the signal's delay counts."""
    times = []
    for _ in range(20):
        path.prepare(host)
        run = path.start(host)
        start = time.monotonic()
        run.wait()
        times.append(time.monotonic() - start)
    return statistics.median(times)


def stress(task):
    """N runs of one path under one signal, in a directory of their own.  A
    temporary a run leaves stays for the next run, which must remove it."""
    path, number, runs, scratch, expected_new, seed = task
    rng = random.Random(seed)
    host = tempfile.mkdtemp(dir=scratch)
    os.chmod(host, 0o555 if path.name == "in-place" else 0o755)
    span = usual_run_time(path, host) * 1.2
    counts = {"runs": 0, "ended": 0, "done": 0, "other": 0, "mixed": 0, "left": 0, "kept": 0}
    left_before = set()
    for _ in range(runs):
        path.prepare(host)
        run = path.start(host)
        time.sleep(rng.uniform(0, span))
        try:
            run.send_signal(number)
        except ProcessLookupError:
            pass
        status = run.wait()
        counts["runs"] += 1
        if status == -number:
            counts["ended"] += 1
        elif status == 0:
            counts["done"] += 1
        else:
            counts["other"] += 1
        with open(os.path.join(host, "SETQUORB.BAT"), "rb") as batch:
            now = batch.read()
        if now not in (OLD, expected_new):
            counts["mixed"] += 1
        left = set(os.listdir(host)) - {"SETQUORB.BAT"}
        if left - left_before:
            counts["left"] += 1
        if status == 0 and left & left_before:
            counts["kept"] += 1  # an earlier run's temporary that a whole run did not remove
        left_before = left
    shutil.rmtree(host)
    return path.name, number, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=400, help="runs per signal and path (400)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--daycount", default=os.path.join(BUILD, "daycount"))
    parser.add_argument("--failing-calls", default=os.path.join(BUILD, "tests", "libfailing_calls.so"))
    args = parser.parse_args()
    for needed in (args.daycount, args.failing_calls):
        if not os.path.exists(needed):
            sys.exit("signals.py: %s is missing (build first: cmake --build build/release)" % needed)

    scratch = tempfile.mkdtemp(prefix="daycount-signals-")
    os.chmod(scratch, 0o755)
    try:
        program = os.path.join(scratch, "daycount")
        shutil.copy(args.daycount, program)
        library = os.path.join(scratch, "libfailing_calls.so")
        shutil.copy(args.failing_calls, library)
        os.chmod(program, 0o755)
        os.chmod(library, 0o755)
        root = os.geteuid() == 0
        paths = [Path("unnamed", program, library, root), Path("named", program, library, root)]
        if root:
            paths.append(Path("in-place", program, library, root))
        else:
            print("in-place: skipped (needs root to run as user nobody in a directory that takes no file)")
        expected = new_bytes(program)
        numbers = ending_signals() + [int(signal.SIGKILL)]
        tasks = [(path, number, args.runs, scratch, expected, hash((path.name, number)))
                 for path in paths for number in numbers]
        with multiprocessing.Pool(args.jobs) as pool:
            results = pool.map(stress, tasks)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    failed = False
    for path in paths:
        rows = [(number, counts) for name, number, counts in results if name == path.name]
        print("\n%s: %d runs per signal (ended: by the signal; done: status 0; other: another status;"
              % (path.name, args.runs))
        print("  mixed: neither the old file nor the new; left: a temporary left; kept: one left by the")
        print("  run before, not removed by a run that went to its end)")
        print("  %-13s %6s %6s %6s %6s %6s %6s" % ("signal", "ended", "done", "other", "mixed", "left", "kept"))
        total = {"runs": 0, "mixed": 0, "left": 0, "kept": 0}
        for number, counts in rows:
            print("  %-13s %6d %6d %6d %6d %6d %6d" % (signal_name(number), counts["ended"], counts["done"],
                                                       counts["other"], counts["mixed"], counts["left"],
                                                       counts["kept"]))
            if number == signal.SIGKILL:
                failed = failed or counts["kept"] > 0
            else:
                for key in total:
                    total[key] += counts[key]
        print("  all but SIGKILL: %d runs, %d mixed files, %d temporaries left, %d not removed by the next run"
              % (total["runs"], total["mixed"], total["left"], total["kept"]))
        failed = failed or total["mixed"] > 0 or total["left"] > 0 or total["kept"] > 0
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
