"""DAYCOUNT.EXE in DOSBox against the Linux build: each table of checks in
one DOSBox session, each run's screen held cell by cell, attribute by
attribute, against the Linux build's at the same moment.

At the end of a run the Linux screen is its `DAYCOUNT_CONSOLE=ansi`
output, with what it wrote to standard error put on it from the final
cursor, where DOS's standard error (the screen) shows it.  At a key wait
(date entry, --echoes) it is a tmux pane's, captured when the program
waits for the key that the DOS runner's int 16h hook served at the same
point.  Both sides see the same DOS drive: C: holds BBS\\ (GTPATH) and
MAILIN\\, and is the current drive; the clocks agree (the runner sets the
DOS date and time, libfaketime the Linux one, in the zone both default to).

    daycount_check.py --dos-build build/dos --daycount build/release/daycount --work DIR

Exits 77 (skipped) where DOSBox or libfaketime is missing; the key-wait
checks skip where tmux is."""

import argparse
import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_harness as harness  # noqa: E402
import linux_screens  # noqa: E402
import screen_cells  # noqa: E402

PROGRAM = r"D:\DAYCOUNT.EXE"
RUNNER = r"D:\RUNNER.COM"
DATE, TIME = "1995-12-25", "13:45:10"  # netmail day 3280
ZONE = "EST5EDT"  # TZ unset on DOS: the clock's default zone
FINAL_CURSOR = (21, 0)  # row 22, column 1, where a run leaves the cursor


def make_drive(root):
    """The C: drive of both sides: GTPATH's BBS\\, and in MAILIN\\ the
    control file of E01/139 (day 3270) and 40 echoes E02/100-E02/139 of
    ages 2 * nn days on day 3280, for --echoes."""
    os.makedirs(os.path.join(root, "BBS"))
    mailin = os.path.join(root, "MAILIN")
    os.makedirs(mailin)
    names = ["F3270139.E01"] + ["F%04d1%02d.E02" % (3280 - 2 * n, n) for n in range(40)]
    for name in names:
        open(os.path.join(mailin, name), "wb").close()


def make_drives(work):
    """`work` afresh, with each side's C: drive (make_drive) in it: (DOS's,
    Linux's)."""
    shutil.rmtree(work, ignore_errors=True)
    drives = os.path.join(work, "dos"), os.path.join(work, "linux")
    for drive in drives:
        make_drive(drive)
    return drives


def linux_env(drive, extra=None):
    env = dict(os.environ, GTPATH=r"C:\BBS", DAYCOUNT_DRIVE_C=drive, TZ=ZONE)
    for name in list(env):
        if name.startswith("DAYCOUNT_DRIVE_") and name != "DAYCOUNT_DRIVE_C":
            del env[name]
    env.pop("DAYCOUNT_CONSOLE", None)
    for name, value in (extra or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def with_messages(screen, text, cursor):
    """The screen after DOS's console wrote `text` (standard error) from
    `cursor`: characters into the cells as they are, their attributes kept,
    CR to column 1, LF a row down, a full row wrapping, the screen
    scrolling up past the last row.  Returns the screen and the cursor."""
    cells = [list(row) for row in screen.cells]
    row, column = cursor
    for ch in text.decode("cp437"):
        if ch == "\r":
            column = 0
            continue
        if ch == "\n":
            row += 1
        else:
            cells[row][column] = (ch.encode("cp437")[0], cells[row][column][1])
            column += 1
            if column == screen_cells.COLUMNS:
                column = 0
                row += 1
        if row == screen_cells.ROWS:
            cells = cells[1:] + [[(0x20, screen_cells.DEFAULT)] * screen_cells.COLUMNS]
            row -= 1
    return screen_cells.Screen(cells), (row, column)


def assert_same_screen(test, dos, linux, what):
    differences = dos.differences(linux)
    test.assertEqual(differences, [], "%s: DOS against Linux, cell by cell:\n%s\nDOS:\n%s\nLinux:\n%s" % (
        what, screen_cells.format_differences(differences), dos.picture(), linux.picture()))


# The windows at the end of a run: name, command tail, environment beyond
# GTPATH=C:\BBS (None unsets), DOS date and time, standard input (keys,
# read from a redirected input on both sides), the status, where the
# cursor stood for the messages.
FINAL_RUNS = [
    ("RESULT", "12-25-95", {}, DATE, TIME, None, 0, FINAL_CURSOR),
    ("TODAY", "", {}, DATE, TIME, None, 0, FINAL_CURSOR),
    ("YEAR4", "07-04-2001", {}, DATE, TIME, None, 0, FINAL_CURSOR),
    ("CLOCK", "", {}, "1980-01-01", "00:00:10", None, 0, (23, 78)),
    ("NODAY", "02-30-95", {}, DATE, TIME, None, 2, FINAL_CURSOR),
    ("AGE", "e01/139", {}, DATE, TIME, None, 0, FINAL_CURSOR),
    ("NOTFOUND", "E09/001", {}, DATE, TIME, None, 0, FINAL_CURSOR),
    ("ENTRY", "/I", {}, DATE, TIME, b"12\r25\r95\r", 0, FINAL_CURSOR),
    ("ENTRYBAD", "/I", {}, DATE, TIME, b"13\r02\r32\r30\r95\r", 2, FINAL_CURSOR),
    ("ENTRYEND", "/I", {}, DATE, TIME, b"12\r", 2, (22, 0)),
    # The bad-input table: GTPATH missing, a drive that is not there, an
    # argument longer than its rule takes, a refused name.
    ("NOGTPATH", "", {"GTPATH": None}, DATE, TIME, None, 1, (2, 0)),
    ("NODRIVE", "/SE:TODAY", {"GTPATH": r"Q:\BBS"}, DATE, TIME, None, 3, FINAL_CURSOR),
    ("LONGNAME", "/SE:" + "N" * 30, {}, DATE, TIME, None, 2, (2, 0)),
    ("LONGDATE", "12-25-95" + "5" * 60, {}, DATE, TIME, None, 2, FINAL_CURSOR),
    ("BADNAME", "/SE:TO*DAY", {}, DATE, TIME, None, 2, (2, 0)),
]


class FinalScreens(unittest.TestCase):
    """Every window at the end of a run, one DOSBox session."""

    options = None
    results = None

    @classmethod
    def setUpClass(cls):
        dos_drive, cls.linux_drive = make_drives(os.path.join(cls.options.work, "final"))
        jobs = []
        for name, tail, env, date, time, stdin, _, _ in FINAL_RUNS:
            dos_env = {"GTPATH": r"C:\BBS", **{k: v for k, v in env.items() if v is not None}}
            if "GTPATH" in env and env["GTPATH"] is None:
                del dos_env["GTPATH"]
            jobs.append(harness.Job(name, PROGRAM, " " + tail if tail else "", date=date, time=time,
                                    stdin=stdin, env=dos_env))
        cls.results = harness.run_session(jobs, dos_drive, {"D": cls.options.dos_build}, RUNNER)

    def linux_run(self, tail, env, date, time, stdin):
        return linux_screens.run_final_screen(self.options.daycount, tail.split(), "%s %s" % (date, time),
                                              linux_env(self.linux_drive, env), cwd=self.linux_drive,
                                              stdin=stdin)

    def test_every_window_as_on_linux(self):
        for name, tail, env, date, time, stdin, status, cursor in FINAL_RUNS:
            with self.subTest(run=name, tail=tail):
                dos = self.results[name]
                self.assertEqual((dos.exec_error, dos.how), (0, 0))
                linux_status, linux, messages = self.linux_run(tail, env, date, time, stdin)
                self.assertEqual(linux_status, status)
                self.assertEqual(dos.status, status)
                expected, after = with_messages(linux, messages.replace(b"\n", b"\r\n"), cursor)
                assert_same_screen(self, dos.screen, expected, name)
                self.assertEqual(dos.screen.cursor, after)

    def test_result_window_of_a_date(self):
        # The window itself, not only its likeness: 12-25-95 is day 3280.
        screen = self.results["RESULT"].screen
        self.assertEqual(screen.rows(4, 24, 12, 58).splitlines()[2], "║      Monday  12-25-1995      ║██")
        self.assertEqual(screen.text(9, 24, 58), "║             3280             ║██")
        self.assertEqual(screen.cell(4, 24), (0xC9, 0x1F))
        self.assertEqual(screen.cell(5, 56), (0xDB, 0x08))


# The windows at each key wait: name, command tail, the keys typed (the
# runner's key script: characters, {Name} for the keys without one).
KEY_RUNS = [
    # A month and a day refused (warnings), Backspace and Left taking keys
    # back, then a date.
    ("ENTRYKEY", "/I", "13\r0{Backspace}12\r32\r1{Left}25\r95\r"),
    # The browser: down a row, a page, then q puts the screen back.
    ("ECHOES", "--echoes", "{Down}{PgDn}q"),
    # Ctrl-C ends the run as SIGINT ends it on Linux.
    ("ENTRYINT", "/I", "1{Ctrl-C}"),
]
KEY_STATUS = {"ENTRYINT": 128 + 2}

# tmux's names for the runner's keys.
TMUX_KEYS = {"\r": "Enter", "{Backspace}": "BSpace", "{Left}": "Left", "{Down}": "Down", "{Up}": "Up",
             "{PgDn}": "NPage", "{PgUp}": "PPage", "{Home}": "Home", "{End}": "End", "{Esc}": "Escape",
             "{Ctrl-C}": "C-c"}


def tmux_keys(script):
    keys, at = [], 0
    while at < len(script):
        if script[at] == "{":
            end = script.index("}", at) + 1
            keys.append(TMUX_KEYS[script[at:end]])
            at = end
        else:
            keys.append(TMUX_KEYS.get(script[at], script[at]))
            at += 1
    return keys


class KeyWaits(unittest.TestCase):
    """The screen at every key the program waits for, and after its end:
    DOS's as the runner's int 16h hook saved it, Linux's in a tmux pane.
    One DOSBox session."""

    options = None
    results = None

    @classmethod
    def setUpClass(cls):
        cls.missing = linux_screens.tmux_missing()
        if cls.missing:
            return
        dos_drive, cls.linux_drive = make_drives(os.path.join(cls.options.work, "keys"))
        jobs = [harness.Job(name, PROGRAM, " " + tail, date=DATE, time=TIME, keys=keys, env={"GTPATH": r"C:\BBS"})
                for name, tail, keys in KEY_RUNS]
        cls.results = harness.run_session(jobs, dos_drive, {"D": cls.options.dos_build}, RUNNER)

    def setUp(self):
        if self.missing:
            self.skipTest(self.missing)

    def test_every_wait_as_on_linux(self):
        for name, tail, keys in KEY_RUNS:
            with self.subTest(run=name):
                dos = self.results[name]
                typed = tmux_keys(keys)
                status = KEY_STATUS.get(name, 0)
                self.assertEqual((dos.exec_error, dos.how, dos.status, dos.out_of_keys), (0, 0, status, False))
                self.assertEqual(len(dos.waits), len(typed))
                pane = linux_screens.TmuxPane()
                try:
                    waits, linux_status, end = pane.run_with_keys(
                        self.options.daycount, typed, tail.split(), "%s %s" % (DATE, TIME),
                        {"GTPATH": r"C:\BBS", "DAYCOUNT_DRIVE_C": self.linux_drive, "TZ": ZONE},
                        cwd=self.linux_drive)
                finally:
                    pane.close()
                self.assertEqual(linux_status, status)
                for n, (on_dos, on_linux) in enumerate(zip(dos.waits, waits)):
                    assert_same_screen(self, on_dos, on_linux, "%s, wait %d (before %r)" % (name, n + 1, typed[n]))
                    if on_dos.cursor_lines[0] & 0x20 == 0:  # a visible cursor
                        self.assertEqual(on_dos.cursor, on_linux.cursor, "%s, wait %d" % (name, n + 1))
                assert_same_screen(self, dos.screen, end, name + ", after its end")
                self.assertEqual(dos.screen.cursor, end.cursor, name + ", after its end")

    def test_warnings_and_browser_seen(self):
        # What the waits hold, not only their likeness.
        entry = self.results["ENTRYKEY"].waits
        self.assertIn("Month Must Be From 1 - 12", entry[3].text(9))
        self.assertIn("Day Must Be From 1 - 31", entry[11].text(9))
        echoes = self.results["ECHOES"].waits
        self.assertIn("E02/139", echoes[0].text(2))
        self.assertIn("E02/138", echoes[1].text(2))
        self.assertEqual(self.results["ECHOES"].screen.picture(), "")


# The options for scripts, standard output to a file: name, arguments,
# status.  What they print equals the Linux build's, byte for byte, but for
# DOS's CR LF.
SCRIPT_RUNS = [
    ("PRINT", "--print", 0),
    ("PRINTD", "--print 07-04-2001", 0),
    ("PRINTISO", "--print=2099-12-31", 0),
    ("DATEOF", "--date-of 3280", 0),
    ("AGE", "--age e01/139", 0),
    ("NOAGE", "--age E09/001", 4),
    ("TABLE", "--echoes --stale 70", 0),
    ("NOSTALE", "--echoes --stale 100", 4),
    ("HEADLESS", "--echoes --no-header", 0),
    ("HELP", "--help", 0),
    ("VERSION", "--version", 0),
    ("BADOPT", "--frobnicate", 2),
]

# Statuses as COMMAND.COM's IF ERRORLEVEL sees them: name, GTPATH (None
# unsets), command tail, status.
LEVEL_RUNS = [
    ("DONE", r"C:\BBS", "12-25-95", 0),
    ("NOGTPATH", None, "", 1),
    ("NODAY", r"C:\BBS", "02-30-95", 2),
    ("NOKEYS", r"C:\BBS", "/I < NUL", 2),  # NUL as an input already at its end
    ("NODRIVE", r"Q:\BBS", "/SE", 3),
    ("NOECHO", r"C:\BBS", "--age E09/001", 4),
]


def level_lines(name, gtpath, tail, status):
    return ["SET GTPATH=%s" % (gtpath or ""), "%s %s > NUL" % (PROGRAM, tail),
            "IF ERRORLEVEL %d IF NOT ERRORLEVEL %d ECHO %s %d>> LEVELS.TXT" % (status, status + 1, name, status)
            if status else "IF NOT ERRORLEVEL 1 ECHO %s 0>> LEVELS.TXT" % name]


class BatchFileAndStatuses(unittest.TestCase):
    """SETQUORB.BAT as DAYCOUNT.EXE writes it and COMMAND.COM runs it, the
    temporary an earlier run left, the options for scripts, and the
    statuses through ERRORLEVEL: one DOSBox session."""

    options = None
    results = None

    @classmethod
    def setUpClass(cls):
        cls.dos_drive, cls.linux_drive = make_drives(os.path.join(cls.options.work, "batch"))
        # An earlier run's leftovers: its new file under the temporary's
        # name, with the old file still there (BBS2) and gone (BBS3).
        for directory, old in [("BBS2", True), ("BBS3", False)]:
            os.makedirs(os.path.join(cls.dos_drive, directory))
            with open(os.path.join(cls.dos_drive, directory, "SETQUORB.$$$"), "wb") as f:
                f.write(b"DAYCOUNT.EXE /SE:TODAY\r\nSET TODAY=3270")
            if old:
                with open(os.path.join(cls.dos_drive, directory, "SETQUORB.BAT"), "wb") as f:
                    f.write(b"DAYCOUNT.EXE /SE:TODAY\r\nSET TODAY=3260")
        jobs = [
            # Written on 1 January 1996 (day 3287), so that the run of line
            # 1 by COMMAND.COM, on 25 December 1995, shows in the variable.
            harness.Job("SE", PROGRAM, " /SE:TODAY", date="1996-01-01", time=TIME, env={"GTPATH": r"C:\BBS"}),
            harness.Job("LEFT2", PROGRAM, " /SE:TODAY", date=DATE, time=TIME, env={"GTPATH": r"C:\BBS2"}),
            harness.Job("LEFT3", PROGRAM, " /SE:TODAY", date=DATE, time=TIME, env={"GTPATH": r"C:\BBS3"}),
        ]
        jobs += [harness.Job(name, PROGRAM, " " + tail, date=DATE, time=TIME, stdout=True)
                 for name, tail, _ in SCRIPT_RUNS + [("AGEV", "--age E01/139 --verbose", 0)]]
        # The final screen on a redirected standard output: as text, and
        # as ANSI.SYS reads it.
        jobs += [harness.Job("TEXT", PROGRAM, " 12-25-95", date=DATE, time=TIME, stdout=True,
                             env={"GTPATH": r"C:\BBS"}),
                 harness.Job("ANSI", PROGRAM, " E01/139", date=DATE, time=TIME, stdout=True,
                             env={"GTPATH": r"C:\BBS", "DAYCOUNT_CONSOLE": "ansi"}),
                 # Keys from the keyboard: the entry drawn on the screen as
                 # it is typed, the screen from before back at the end.
                 harness.Job("TYPED", PROGRAM, " /I", date=DATE, time=TIME, stdout=True, keys="07\r04\r01\r",
                             env={"GTPATH": r"C:\BBS"})]
        # An old file in BBS\, which the first run replaces.
        with open(os.path.join(cls.dos_drive, "BBS", "SETQUORB.BAT"), "wb"):
            pass
        lines = ["SET GTPATH=C:\\BBS", "SET PATH=D:\\", "CALL C:\\BBS\\SETQUORB.BAT",
                 "ECHO TODAY=%TODAY%> TODAY.TXT"]
        for run in LEVEL_RUNS:
            lines += level_lines(*run)
        cls.results = harness.run_session(jobs, cls.dos_drive, {"D": cls.options.dos_build}, RUNNER,
                                          batch_lines=lines)

    def dos_file(self, *path):
        with open(os.path.join(self.dos_drive, *path), "rb") as f:
            return f.read()

    def linux_output(self, arguments, env=None, stdin=None):
        """(status, standard output, standard error) of the Linux build's
        run on its drive at DATE and TIME."""
        return linux_screens.run_output(self.options.daycount, arguments, "%s %s" % (DATE, TIME),
                                        linux_env(self.linux_drive, env), cwd=self.linux_drive, stdin=stdin)

    def test_batch_file_as_on_linux_but_its_program(self):
        self.assertEqual(self.results["SE"].status, 0)
        status, _, _ = self.linux_output(["/SE:TODAY"], {"DAYCOUNT_CONSOLE": "none"})
        self.assertEqual(status, 0)
        with open(os.path.join(self.linux_drive, "BBS", "SETQUORB.BAT"), "rb") as f:
            linux = f.read()
        self.assertEqual(linux, b"daycount /SE:TODAY\r\nSET TODAY=3280")
        # Line 1 runs the program again by the name it was started by.
        self.assertEqual(self.dos_file("BBS", "SETQUORB.BAT"), linux.replace(b"daycount", b"DAYCOUNT.EXE"))

    def test_command_com_runs_line_1_and_sets_the_variable(self):
        # Written with day 3287; line 1 wrote day 3280 before line 2 ran.
        self.assertEqual(self.dos_file("TODAY.TXT"), b"TODAY=3280\r\n")

    def test_temporary_of_an_earlier_run(self):
        for job, directory in [("LEFT2", "BBS2"), ("LEFT3", "BBS3")]:
            with self.subTest(directory=directory):
                self.assertEqual(self.results[job].status, 0)
                self.assertEqual(sorted(os.listdir(os.path.join(self.dos_drive, directory))), ["SETQUORB.BAT"])
                self.assertEqual(self.dos_file(directory, "SETQUORB.BAT"),
                                 b"DAYCOUNT.EXE /SE:TODAY\r\nSET TODAY=3280")

    def test_script_options_as_on_linux(self):
        for name, tail, status in SCRIPT_RUNS:
            with self.subTest(run=name, tail=tail):
                dos = self.results[name]
                linux_status, out, _ = self.linux_output(tail.split())
                self.assertEqual((dos.status, linux_status), (status, status))
                self.assertNotIn(b"\n", dos.stdout.replace(b"\r\n", b""), "every line ends in CR LF")
                self.assertEqual(dos.stdout.replace(b"\r\n", b"\n"), out)

    def test_final_screen_on_standard_output(self):
        # Text: the Linux build's characters, in CP437 bytes, CR LF.
        _, text, _ = self.linux_output(["12-25-95"])
        dos = self.results["TEXT"]
        self.assertEqual(dos.status, 0)
        self.assertEqual(dos.stdout, text.decode().replace("\n", "\r\n").encode("cp437"))
        self.assertIn("║             3280             ║██".encode("cp437"), dos.stdout)
        # ANSI.SYS's form: bold for the bright colours, the same cells.
        dos = self.results["ANSI"]
        _, linux, _ = linux_screens.run_final_screen(self.options.daycount, ["E01/139"], "%s %s" % (DATE, TIME),
                                                     linux_env(self.linux_drive), cwd=self.linux_drive)
        self.assertEqual(dos.status, 0)
        self.assertIn(b"\x1b[0;1;37;44m", dos.stdout)
        ansi = screen_cells.screen_from_ansi(dos.stdout.replace(b"\r\n", b"\n").decode("cp437"))
        assert_same_screen(self, ansi, linux, "DAYCOUNT_CONSOLE=ansi")
        # The date typed at the keyboard: the live screen at each key, the
        # final screen as text on standard output.
        dos = self.results["TYPED"]
        _, text, _ = self.linux_output(["/I"], stdin=b"07\r04\r01\r")
        self.assertEqual((dos.status, len(dos.waits)), (0, 9))
        self.assertIn("07 - 04 - 01", dos.waits[-1].text(8))  # before the last Enter
        self.assertEqual(dos.stdout, text.decode().replace("\n", "\r\n").encode("cp437"))
        self.assertIn(b"Wednesday   7-04-2001", dos.stdout)
        self.assertEqual(dos.screen.picture(), "")

    def test_age_verbose_names_the_dos_path(self):
        # The file by its host path: on DOS the DOS path itself.
        status, out, _ = self.linux_output(["--age", "E01/139", "--verbose"])
        self.assertEqual((status, out), (0, ("10\n%s\n" % os.path.join(self.linux_drive, "MAILIN",
                                                                          "F3270139.E01")).encode()))
        self.assertEqual((self.results["AGEV"].status, self.results["AGEV"].stdout),
                         (0, b"10\r\nC:\\MAILIN\\F3270139.E01\r\n"))

    def test_statuses_through_errorlevel(self):
        self.assertEqual(self.dos_file("LEVELS.TXT").decode().split("\r\n"),
                         ["%s %d" % (name, status) for name, _, _, status in LEVEL_RUNS] + [""])


# The heaviest runs for the one 64 KB data segment, each telling its stack
# and heap (DAYCOUNT_DOS_MEMORY): name, command tail, keys, GTPATH.
MEMORY_RUNS = [
    ("RESULT", "12-25-95", "", r"C:\BBS"),
    ("ENTRY", "/I", "13\r12\r25\r95\r", r"C:\BBS"),
    ("AGE", "E01/139", "", r"C:\BBS"),
    ("BATCH", "/SE:TODAY", "", r"C:\BBS"),
    ("NOBATCH", "/SE:TODAY", "", r"Q:\BBS"),  # the longest message
    ("TABLE", "--echoes", "", r"C:\BBS"),
    ("WINDOW", "--echoes", "{End}q", r"C:\BBS"),
]
MOST_ECHOES = 256  # --echoes' table of 512 slots, half of them used


class MemoryBudget(unittest.TestCase):
    """Stack and heap within the data segment: every window, the batch
    file's longest message, and --echoes with the most echoes the heap
    holds; one more is "memory exhausted", status 1, as when Linux runs out.
    One DOSBox session."""

    options = None
    results = None

    @classmethod
    def setUpClass(cls):
        work = os.path.join(cls.options.work, "memory")
        shutil.rmtree(work, ignore_errors=True)
        drive = os.path.join(work, "dos")
        os.makedirs(os.path.join(drive, "BBS"))
        mailin = os.path.join(drive, "MAILIN")
        os.makedirs(mailin)
        for n in range(MOST_ECHOES):
            open(os.path.join(mailin, "F%04d%03d.E%02d" % (3000 + n % 200, n % 1000, n // 1000 + 1)), "wb").close()
        jobs = [harness.Job(name, PROGRAM, " " + tail, date=DATE, time=TIME, keys=keys,
                            stdout=tail == "--echoes" and not keys,
                            env={"GTPATH": gtpath, "DAYCOUNT_DOS_MEMORY": "1"})
                for name, tail, keys, gtpath in MEMORY_RUNS]
        # The last run: one echo more.
        jobs.append(harness.Job("MORE", PROGRAM, " --echoes", date=DATE, time=TIME, stdout=True,
                                env={"GTPATH": r"C:\BBS", "DAYCOUNT_DOS_MEMORY": "1"},
                                before=[r"COPY C:\MAILIN\F3000000.E01 C:\MAILIN\F3000999.E09 > NUL"]))
        cls.results = harness.run_session(jobs, drive, {"D": cls.options.dos_build}, RUNNER)

    def used(self, name):
        """(stack used, stack, heap used at most, heap) of a run."""
        screen = self.results[name].screen
        for row in range(screen_cells.ROWS):
            m = re.match(r"daycount: stack (\d+) of (\d+) bytes used, heap (\d+) of (\d+)", screen.text(row))
            if m:
                return tuple(int(n) for n in m.groups())
        self.fail("%s told no memory:\n%s" % (name, screen.picture()))

    def test_within_the_data_segment(self):
        lines = []
        for name, tail, _, _ in MEMORY_RUNS:
            with self.subTest(run=name):
                self.assertEqual(self.results[name].status, 3 if name == "NOBATCH" else 0)
                stack_used, stack, heap_used, heap = self.used(name)
                # A quarter of the stack to spare.
                self.assertLess(stack_used, stack * 3 // 4)
                self.assertLessEqual(heap_used, heap)
                lines.append("  %-8s %-10s stack %5d of %d, heap %5d of %d" % (name, tail, stack_used, stack,
                                                                                heap_used, heap))
        self.assertEqual(self.results["TABLE"].stdout.count(b"\r\n"), MOST_ECHOES + 1)
        print("\nDAYCOUNT.EXE: %d bytes\n%s" % (os.path.getsize(os.path.join(self.options.dos_build,
                                                                         "DAYCOUNT.EXE")), "\n".join(lines)),
              file=sys.stderr)

    def test_one_echo_more_is_out_of_memory(self):
        more = self.results["MORE"]
        self.assertEqual((more.status, more.stdout), (1, b""))
        self.assertIn("daycount: memory exhausted", more.screen.picture())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dos-build", required=True, help="the directory of DAYCOUNT.EXE and RUNNER.COM")
    parser.add_argument("--daycount", required=True, help="the Linux build of the program")
    parser.add_argument("--work", required=True, help="a scratch directory for the sessions")
    options, rest = parser.parse_known_args()
    missing = harness.dosbox_missing() or linux_screens.faketime_missing()
    if missing:
        print("skipped: " + missing)
        return harness.SKIP
    options.dos_build = os.path.abspath(options.dos_build)
    options.daycount = os.path.abspath(options.daycount)
    FinalScreens.options = options
    KeyWaits.options = options
    BatchFileAndStatuses.options = options
    MemoryBudget.options = options
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
