"""Runs a table of DOS checks in one DOSBox session and reads back what
each left: its status, the screen at each key wait and at its end, and its
standard output.

DOSBox (Debian's 0.74) runs headless with SDL's dummy drivers, from a conf
file written here, bounded by `timeout`.  Its autoexec mounts the drives and
CALLs one batch file, RUN.BAT, which runs RUNNER.COM once per job: the
runner reads NAME.JOB and leaves NAME.RES, NAME.SCR, NAME.001 ... (see
runner.cpp).  A check may also bring batch lines of its own."""

import dataclasses
import os
import shutil
import subprocess

import screen_cells

SKIP = 77  # what a check script exits with when it cannot run here

# What int 16h returns in AX for the keys that are no characters.
NAMED_KEYS = {
    "Esc": 0x011B, "Enter": 0x1C0D, "Backspace": 0x0E08, "Tab": 0x0F09,
    "Up": 0x4800, "Down": 0x5000, "Left": 0x4B00, "Right": 0x4D00,
    "PgUp": 0x4900, "PgDn": 0x5100, "Home": 0x4700, "End": 0x4F00,
    "Ins": 0x5200, "Del": 0x5300, "Ctrl-C": 0x2E03, "Ctrl-L": 0x260C,
    **{"F%d" % n: (0x3A + n) << 8 for n in range(1, 11)},
}

# The US keyboard's scan codes, which a BIOS gives with each character.
_SCAN_ROWS = [
    (0x02, "1234567890-=", "!@#$%^&*()_+"),
    (0x10, "qwertyuiop[]", "QWERTYUIOP{}"),
    (0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"),
    (0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"),
]
_SCAN = {" ": 0x39, "\r": 0x1C, "\n": 0x1C, "\t": 0x0F, "\b": 0x0E, "\x1b": 0x01}
for first, plain, shifted in _SCAN_ROWS:
    for i, (a, b) in enumerate(zip(plain, shifted)):
        _SCAN[a] = _SCAN[b] = first + i


def key_words(keys):
    """The AX words for a key script: characters as typed ("\\r" is Enter),
    and {Name} for the keys of NAMED_KEYS."""
    words = []
    at = 0
    while at < len(keys):
        if keys[at] == "{" and "}" in keys[at:]:
            end = keys.index("}", at)
            name = keys[at + 1:end]
            if name in NAMED_KEYS:
                words.append(NAMED_KEYS[name])
                at = end + 1
                continue
        ch = keys[at]
        byte = 0x0D if ch == "\n" else ch.encode("cp437")[0]
        words.append(_SCAN.get(ch, 0) << 8 | byte)
        at += 1
    return words


@dataclasses.dataclass
class Job:
    """One program run by the runner.  `name` is at most 8 characters (it
    names the job's files); `program` is a DOS path; `tail` its command
    line; `date` (YYYY-MM-DD) and `time` (HH:MM:SS) the DOS clock's setting
    before it runs; `keys` its key script (key_words); `stdin` bytes for its
    standard input; `stdout` whether its standard output goes to a file."""
    name: str
    program: str
    tail: str = ""
    date: str = ""
    time: str = ""
    keys: str = ""
    stdin: bytes = None
    stdout: bool = False


@dataclasses.dataclass
class Result:
    status: int  # the ERRORLEVEL (255 when its keys ran out)
    how: int  # 0 normal end, 1 Ctrl-C, 2 critical error, 3 resident
    waits: list  # the Screen at each key read
    screen: screen_cells.Screen  # after the program ended
    stdout: bytes  # when asked for
    keys_used: int
    out_of_keys: bool
    exec_error: int  # DOS's error code when the program could not be run
    date_set: bool
    time_set: str  # "dos", "bios" (the BIOS tick count), "failed" or "not asked"


def dosbox_missing():
    """Why the checks cannot run here, or None."""
    if not shutil.which("dosbox"):
        return "dosbox is not installed (apt-get install dosbox)"
    if not shutil.which("timeout"):
        return "timeout (coreutils) is not installed"
    return None


def _write_text(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp437"))


def _conf(drives, batch):
    mounts = ["mount %s \"%s\"" % (letter.lower(), os.path.abspath(path)) for letter, path in sorted(drives.items())]
    return "\n".join([
        "[sdl]", "fullscreen=false", "output=surface", "usescancodes=false",
        "[dosbox]", "machine=svga_s3", "memsize=16",
        "[cpu]", "core=normal", "cputype=386", "cycles=max",
        "[mixer]", "nosound=true",
        "[midi]", "mpu401=none", "mididevice=none",
        "[speaker]", "pcspeaker=false",
        "[dos]", "keyboardlayout=none",
        "[autoexec]", *mounts, "c:", "call " + batch, "exit", "",
    ])


def run_session(jobs, work, drives, runner, batch_lines=(), timeout=120):
    """Runs the jobs, in order, then `batch_lines`, in one DOSBox session.
    `work` (a fresh directory) becomes C:, the current drive, where every
    job's files are; `drives` maps other letters to host directories;
    `runner` is the DOS path of RUNNER.COM.  Returns {name: Result}."""
    assert "C" not in drives
    os.makedirs(work, exist_ok=True)
    batch = ["@echo off"]
    for job in jobs:
        assert 1 <= len(job.name) <= 8 and job.name.isalnum(), job.name
        fields = ["program=" + job.program, "tail=" + job.tail]
        if job.date:
            fields.append("date=" + job.date)
        if job.time:
            fields.append("time=" + job.time)
        if job.keys:
            with open(os.path.join(work, job.name + ".KEY"), "wb") as f:
                f.write(b"".join(w.to_bytes(2, "little") for w in key_words(job.keys)))
            fields.append("keys=%s.KEY" % job.name)
        if job.stdin is not None:
            with open(os.path.join(work, job.name + ".IN"), "wb") as f:
                f.write(job.stdin)
            fields.append("stdin=%s.IN" % job.name)
        if job.stdout:
            fields.append("stdout=%s.OUT" % job.name)
        _write_text(os.path.join(work, job.name + ".JOB"), fields)
        batch.append("%s %s" % (runner, job.name))
    batch.extend(batch_lines)
    _write_text(os.path.join(work, "RUN.BAT"), batch)

    all_drives = dict(drives, C=work)
    with open(os.path.join(work, "dosbox.conf"), "w") as f:
        f.write(_conf(all_drives, "RUN.BAT"))
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    with open(os.path.join(work, "dosbox.log"), "wb") as log:
        completed = subprocess.run(
            ["timeout", "--kill-after=5", str(timeout), "dosbox", "-conf", os.path.join(work, "dosbox.conf")],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=environment, cwd=work)
    if completed.returncode != 0:
        raise RuntimeError("dosbox ended with %d (124: it ran past %d seconds); see %s" %
                           (completed.returncode, timeout, os.path.join(work, "dosbox.log")))
    return {job.name: _read_result(work, job) for job in jobs}


def _file(work, name):
    """A file the session left, by its DOS name (DOSBox writes upper case)."""
    path = os.path.join(work, name.upper())
    with open(path, "rb") as f:
        return f.read()


def _read_result(work, job):
    try:
        fields = dict(line.split("=", 1) for line in _file(work, job.name + ".RES").decode().split("\r\n") if line)
    except FileNotFoundError:
        raise RuntimeError("job %s left no result: the runner did not run it (see %s)" %
                           (job.name, os.path.join(work, "dosbox.log")))
    waits = [screen_cells.read_dump(_file(work, "%s.%03d" % (job.name, n)))
             for n in range(1, int(fields["waits"]) + 1)]
    return Result(
        status=int(fields["status"]),
        how=int(fields["how"]),
        waits=waits,
        screen=screen_cells.read_dump(_file(work, job.name + ".SCR")),
        stdout=_file(work, job.name + ".OUT") if job.stdout else b"",
        keys_used=int(fields["keys_used"]),
        out_of_keys=fields["out_of_keys"] == "1",
        exec_error=int(fields["exec_error"]),
        date_set=fields["date_set"] == "1",
        time_set=fields["time_set"],
    )
