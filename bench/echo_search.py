#!/usr/bin/env python3
"""The echo search at scale, beside find(1) on the same directory.

    echo_search.py [DAYCOUNT]      (default: build/bench/daycount)

MAILIN directories built in a scratch directory, each mapped in turn as
drive C: (the current drive):

  none        200,000 entries, no name matches F????123.E01
  dayless     200,000 entries, 5,000 of them match F????123.E01 but carry
              no day; the one real control file comes last in byte order
  echoes      200,000 entries: 2,000 echoes with 100 control files each
  echoes-20k  20,000 entries: the same 2,000 echoes with 10 files each, to
              show that --echoes needs memory for the echoes, not the entries

For the first two, `daycount --age E01/123` and `daycount E01/123` (the
window, on the text console) run beside
`find DIR -maxdepth 1 -iname 'F????123.E01'`; for the others,
`daycount --echoes` (the table) beside
`find DIR -maxdepth 1 -iname 'F???????.E??'`.  Each command runs several
times, alternating, once first to warm the caches; the median wall time
counts.  Peak memory is the maximum resident set size under /usr/bin/time
(whose own fork is smaller than any program measured; the median of five
runs), and the heap's peak under valgrind's massif where valgrind is
installed.  Goals: daycount within 1.5 x find, and under 2 MB.  Installs
nothing.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ENTRIES = 200_000
DAYLESS = 5_000
ECHOES = 2_000
RUNS = 7
TIME_GOAL = 1.5
MEMORY_GOAL_KB = 2048


def make_files(directory, names):
    os.makedirs(directory)
    for name in names:
        os.close(os.open(os.path.join(directory, name), os.O_CREAT | os.O_WRONLY, 0o644))


def other_names(count):
    """Names of a busy MAILIN that are no control file of E01/123: other
    echoes' control files and mail packets."""
    names = []
    for i in range(count):
        if i % 2:
            names.append("%08X.PKT" % i)
        else:
            # E02-E99 and echo numbers other than 123
            names.append("F%04d%03d.E%02d" % (i % 10000, i // 10000 % 1000, 2 + i % 98))
    return names


def dayless_names(count):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    names = []
    for i in range(count):
        day = letters[i // 17576 % 26] + letters[i // 676 % 26] + letters[i // 26 % 26] + letters[i % 26]
        names.append("F%s123.E01" % day)
    return names


def echo_names(per_echo):
    names = []
    for echo in range(ECHOES):
        area, number = echo // 20, echo % 20
        for day in range(per_echo):
            names.append("F%04d%03d.E%02d" % (3000 + day, number, area))
    return names


def run_once(command, env, cwd):
    """Wall seconds and exit status of one run, its output discarded."""
    start = time.perf_counter()
    status = subprocess.call(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, status


def peak_resident_kb(command, env, cwd, work):
    """The median of a few runs: a process's resident size moves by a
    hundred KB or so from run to run with where the libraries land."""
    report = os.path.join(work, "time.out")
    peaks = []
    for _ in range(5):
        subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + command, env=env, cwd=cwd,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as out:
            peaks.append(int(out.read().split()[-1]))
    return int(statistics.median(peaks))


def peak_heap_bytes(command, env, cwd, work):
    if not shutil.which("valgrind"):
        return None
    report = os.path.join(work, "massif.out")
    subprocess.call(["valgrind", "--tool=massif", "--massif-out-file=" + report] + command, env=env, cwd=cwd,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    with open(report) as out:
        for line in out:
            if line.startswith("mem_heap_B="):
                peak = max(peak, int(line.split("=")[1]))
    return peak


def measure(commands, env, cwd, work):
    """Median seconds, status, peak resident KB and peak heap bytes of each
    command; the timed runs alternate."""
    for command in commands.values():
        run_once(command, env, cwd)
    times = {name: [] for name in commands}
    statuses = {}
    for _ in range(RUNS):
        for name, command in commands.items():
            seconds, statuses[name] = run_once(command, env, cwd)
            times[name].append(seconds)
    return {name: (statistics.median(times[name]), statuses[name],
                   peak_resident_kb(command, env, cwd, work), peak_heap_bytes(command, env, cwd, work))
            for name, command in commands.items()}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    daycount = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else
                                os.path.join(here, "..", "build", "bench", "daycount"))
    if not os.access(daycount, os.X_OK):
        sys.exit("echo_search.py: no daycount at %s (build it first: make bench)" % daycount)
    find = shutil.which("find")
    if not find or not os.access("/usr/bin/time", os.X_OK):
        sys.exit("echo_search.py: find and /usr/bin/time are needed")

    work = tempfile.mkdtemp(prefix="daycount-echo-bench-")
    try:
        print("Building the MAILIN directories in %s ..." % work, flush=True)
        layouts = {
            "none": other_names(ENTRIES),
            "dayless": other_names(ENTRIES - DAYLESS - 1) + dayless_names(DAYLESS) + ["f3600123.e01"],
            "echoes": echo_names(ENTRIES // ECHOES),
            "echoes-20k": echo_names(10),
        }
        for name, names in layouts.items():
            assert len(set(names)) == len(names), name
            make_files(os.path.join(work, name, "MAILIN"), names)

        failed = False
        print()
        print("  %-10s %-40s %6s %9s %7s %11s %8s" % ("MAILIN", "command", "status", "median s", "x find",
                                                       "peak RSS KB", "heap KB"))
        for layout, pattern, runs in (
                ("none", "F????123.E01", {"daycount --age E01/123": ["--age", "E01/123"],
                                          "daycount E01/123 (text window)": ["E01/123"]}),
                ("dayless", "F????123.E01", {"daycount --age E01/123": ["--age", "E01/123"],
                                             "daycount E01/123 (text window)": ["E01/123"]}),
                ("echoes", "F???????.E??", {"daycount --echoes": ["--echoes"]}),
                ("echoes-20k", "F???????.E??", {"daycount --echoes": ["--echoes"]})):
            drive = os.path.join(work, layout)
            env = {"PATH": "/usr/bin:/bin", "HOME": work, "LANG": "C.UTF-8", "TZ": "UTC",
                   "DAYCOUNT_CONSOLE": "text", "GTPATH": "C:\\", "DAYCOUNT_DRIVE_C": drive}
            find_name = "find -maxdepth 1 -iname '%s'" % pattern
            commands = {find_name: [find, os.path.join(drive, "MAILIN"), "-maxdepth", "1", "-iname", pattern]}
            for name, arguments in runs.items():
                commands[name] = [daycount] + arguments
            results = measure(commands, env, drive, work)
            find_seconds = results[find_name][0]
            for name, (seconds, status, peak, heap) in results.items():
                ratio = seconds / find_seconds
                heap_text = "-" if heap is None else "%.1f" % (heap / 1024)
                print("  %-10s %-40s %6d %9.4f %7.2f %11d %8s" % (layout, name, status, seconds, ratio, peak,
                                                                heap_text))
                if name != find_name:
                    verdict = []
                    if ratio > TIME_GOAL:
                        verdict.append("time MISSED")
                    if peak > MEMORY_GOAL_KB:
                        verdict.append("memory MISSED")
                    if verdict:
                        failed = True
                        print("  %-10s %-40s %s" % ("", "", ", ".join(verdict)))
        print()
        print("Goals: daycount within %.1f x find, peak resident memory under %d KB: %s"
              % (TIME_GOAL, MEMORY_GOAL_KB, "MISSED" if failed else "met"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
