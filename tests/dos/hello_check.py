"""HELLO.EXE in DOSBox: the DOS build's start-up code, C library, linker
script and status, and the runner's date, time, key hook and saved
screens, in one DOSBox session.

    hello_check.py --dos-build build/dos --reference .../libc_reference --work DIR

Exits 77 (skipped) where DOSBox is missing."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_harness as harness  # noqa: E402

HELLO = r"D:\HELLO.EXE"
TITLE = "HELLO.EXE: DOS and our own C library"

# name, tail, keys, standard input, DOS date and time: each run of
# HELLO.EXE, with its standard output kept.
JOBS = [
    ("ARGS", ' 42 "a b" c', "", None, "1995-12-25", "13:45:10"),
    ("BASE0", " 0x1F", "", None, "1995-12-25", "13:45:10"),
    ("KEYS", " /K", "ab{Left}{Esc}", None, "1995-12-25", "13:45:10"),
    ("NOKEYS", " /K", "x", None, "1995-12-25", "13:45:10"),
    ("INPUT", " /I", "", b"first line\r\nsecond\r\n" * 100, "1995-12-25", "13:45:10"),
    ("LATE", "", "", None, "1999-12-31", "23:59:26"),  # a second that a day's 1,573,040 ticks miss
]
# ERRORLEVEL as COMMAND.COM sees it, straight after HELLO.EXE's run (a
# redirection on an IF creates its file whatever the condition: one file
# takes every line).
LEVEL_LINES = [
    HELLO + " 3 > LEVEL.OUT",
    "IF ERRORLEVEL 3 ECHO at least 3>> LEVEL.TXT",
    "IF ERRORLEVEL 4 ECHO at least 4>> LEVEL.TXT",
    "IF NOT ERRORLEVEL 3 ECHO below 3>> LEVEL.TXT",
]


class Hello(unittest.TestCase):
    options = None
    results = None

    @classmethod
    def setUpClass(cls):
        work = cls.options.work
        shutil.rmtree(work, ignore_errors=True)
        jobs = [harness.Job(name, HELLO, tail, date=date, time=time, keys=keys, stdin=stdin, stdout=True)
                for name, tail, keys, stdin, date, time in JOBS]
        cls.results = harness.run_session(jobs, work, {"D": cls.options.dos_build}, r"D:\RUNNER.COM",
                                          batch_lines=LEVEL_LINES)
        cls.reference = subprocess.run([cls.options.reference], stdout=subprocess.PIPE, check=True).stdout

    def test_statuses(self):
        for name, status, waits, out_of_keys in [
            ("ARGS", 42, 0, False),     # strtol of the first argument
            ("BASE0", 31, 0, False),    # base 0 reads hexadecimal
            ("KEYS", 0, 4, False),      # no heap check failed
            ("NOKEYS", 255, 2, True),   # ended by the runner at its second key read
            ("INPUT", 0, 0, False),
            ("LATE", 0, 0, False),
        ]:
            with self.subTest(job=name):
                r = self.results[name]
                self.assertEqual((r.exec_error, r.how), (0, 0))
                self.assertEqual(r.status, status)
                self.assertEqual(len(r.waits), waits)
                self.assertEqual(r.out_of_keys, out_of_keys)

    def test_errorlevel_in_a_batch_file(self):
        with open(os.path.join(self.options.work, "LEVEL.TXT"), "rb") as f:
            self.assertEqual(f.read(), b"at least 3\r\n")

    def test_frame_in_video_memory(self):
        screen = self.results["ARGS"].screen
        inner = 40
        self.assertEqual(screen.rows(0, 0, 3, 42),
                         "╔" + "═" * inner + "╗\n" +
                         "║ " + TITLE.ljust(inner - 1) + "║\n" +
                         "╚" + "═" * inner + "╝")
        self.assertEqual(screen.attributes(0, 0, 3, 42),
                         "1F" * 42 + "\n" +
                         "1F" * 2 + "1E" * len(TITLE) + "1F" * (40 - len(TITLE)) + "\n" +
                         "1F" * 42)
        self.assertEqual(screen.attributes(3, 0, 4, 80), "07" * 80)
        self.assertEqual(screen.cursor, (21, 0))

    def test_arguments_and_program_path(self):
        screen = self.results["ARGS"].screen
        self.assertEqual(screen.text(4).rstrip(), " 3 arguments: <42> <a b> <c>")
        self.assertEqual(screen.text(5).rstrip(), r" program: D:\HELLO.EXE")

    def test_dos_clock_set_by_the_runner(self):
        # The seconds may have moved on a little.
        for name, shown in [("ARGS", r"1995-12-25, weekday 1, time 13:45:[1-5]\d"),
                            ("LATE", r"1999-12-31, weekday 5, time 23:59:(2[6-9]|[3-5]\d)")]:
            with self.subTest(job=name):
                r = self.results[name]
                self.assertTrue(r.date_set)
                self.assertIn(r.time_set, ("dos", "bios"))
                self.assertRegex(r.screen.text(6), r"^ DOS date " + shown + " ")

    def test_libc_against_the_hosts(self):
        for name, *_ in JOBS:
            with self.subTest(job=name):
                out = self.results[name].stdout
                self.assertNotIn(b"\n", out.replace(b"\r\n", b""), "every line ends in CR LF")
                self.assertEqual(out.replace(b"\r\n", b"\n").decode("cp437"), self.reference.decode())
        lines = self.reference.count(b"\n")
        self.assertEqual(self.results["ARGS"].screen.text(7).rstrip(),
                         " libc cases: %d lines to standard output" % lines)

    def test_heap_and_stack(self):
        screen = self.results["ARGS"].screen
        heap = re.match(r" heap: (\d+) bytes, largest block (\d+); checks failed: (\d+)", screen.text(8))
        stack = re.match(r" stack: (\d+) bytes, (\d+) used", screen.text(9))
        self.assertTrue(heap and stack, screen.rows(8, 0, 10))
        self.assertEqual(heap.group(3), "0")
        self.assertLess(int(stack.group(2)), int(stack.group(1)))
        print("\nHELLO.EXE: %d bytes; heap %s bytes (largest block %s); stack %s bytes, %s used" %
              (os.path.getsize(os.path.join(self.options.dos_build, "HELLO.EXE")), heap.group(1), heap.group(2),
               stack.group(1), stack.group(2)), file=sys.stderr)

    def test_redirections(self):
        for name, shown in [("ARGS", "console"), ("INPUT", "redirected")]:
            with self.subTest(job=name):
                self.assertEqual(self.results[name].screen.text(10).rstrip(),
                                 " standard input: %s, output: redirected" % shown)
        self.assertEqual(self.results["INPUT"].screen.text(12).rstrip(),
                         " standard input: 2000 bytes, the first line <first line>")

    def test_key_hook_saves_each_wait(self):
        r = self.results["KEYS"]
        served = ["%04X" % w for w in harness.key_words("ab{Left}{Esc}")]
        self.assertEqual(served, ["1E61", "3062", "4B00", "011B"])
        for n, wait in enumerate(r.waits):
            with self.subTest(wait=n + 1):
                self.assertEqual(wait.text(12).rstrip(), " ".join([" keys:"] + served[:n]))
                self.assertEqual(wait.cell(12, 7), (ord(served[0][0]), 0x0A) if n else (0x20, 0x07))
        self.assertEqual(r.screen.text(12).rstrip(), " ".join([" keys:"] + served))
        self.assertEqual(r.keys_used, 4)

    def test_a_program_out_of_keys_is_ended(self):
        r = self.results["NOKEYS"]
        self.assertEqual(r.keys_used, 1)
        self.assertEqual(r.waits[1].text(12).rstrip(), " keys: 2D78")
        self.assertEqual(r.screen.text(12).rstrip(), " keys: 2D78")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dos-build", required=True, help="the directory of HELLO.EXE and RUNNER.COM")
    parser.add_argument("--reference", required=True, help="libc_reference: the libc cases on the host's C library")
    parser.add_argument("--work", required=True, help="a scratch directory for the session")
    options, rest = parser.parse_known_args()
    missing = harness.dosbox_missing()
    if missing:
        print("skipped: " + missing)
        return harness.SKIP
    Hello.options = options
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
