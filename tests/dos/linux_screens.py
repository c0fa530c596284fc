"""The Linux build's screens as cells, to hold against DOS's: a run's final
screen from its `DAYCOUNT_CONSOLE=ansi` output, and a tmux pane's screen
(a run drawing live in a terminal, also at each key it waits for), both
read back by screen_cells.  A clock setting runs the program with
libfaketime preloaded, its clock starting at that local time; TZ is the
caller's to set (as DOSBox's clock has the host's local time)."""

import glob
import os
import shlex
import shutil
import subprocess
import tempfile
import time

import screen_cells


def _faketime_library():
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    return found[0] if found else None


def faketime_missing():
    return None if _faketime_library() else "libfaketime is not installed (apt-get install faketime)"


def tmux_missing():
    return None if shutil.which("tmux") else "tmux is not installed (apt-get install tmux)"


def _command(program, arguments, clock):
    # The library itself, not the faketime command: the command keeps a
    # semaphore and a shared memory object named by its process id, which
    # it cannot remove when it is killed, and a later command given that
    # process id again then refuses to start (status 1).
    command = [program, *arguments]
    if not clock:
        return command
    return ["env", "LD_PRELOAD=" + _faketime_library(), "FAKETIME=@" + clock, *command]


def run_final_screen(program, arguments=(), clock=None, env=None, console="ansi", cwd=None, stdin=None):
    """(status, Screen, standard error) of a run that prints its final
    screen to standard output: as escape sequences (console "ansi") or as
    plain text ("text", characters only).  `stdin`: bytes for its standard
    input (else none)."""
    status, out, err = run_output(program, arguments, clock, dict(env if env is not None else os.environ,
                                                                  DAYCOUNT_CONSOLE=console), cwd, stdin)
    return status, screen_cells.screen_from_ansi(out), err


def run_output(program, arguments=(), clock=None, env=None, cwd=None, stdin=None):
    """(status, standard output, standard error) of a run."""
    environment = dict(os.environ if env is None else env)
    environment.pop("NO_COLOR", None)
    completed = subprocess.run(_command(program, arguments, clock), input=stdin if stdin is not None else b"",
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, cwd=cwd,
                               timeout=60)
    return completed.returncode, completed.stdout, completed.stderr


class TmuxPane:
    """A private tmux server with one 80 x 25 pane that runs a command in a
    UTF-8 locale; screen() reads the pane back into cells, with the cursor."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="dos-tmux-")
        self.socket = os.path.join(self.directory, "tmux.sock")

    def tmux(self, *arguments, timeout=30):
        environment = dict(os.environ, LC_ALL="C.UTF-8")
        environment.pop("TMUX", None)
        return subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null", *arguments],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment,
                              check=True, timeout=timeout).stdout

    def _start(self, program, arguments, clock, env, cwd, unset=()):
        environment = dict(env or {})
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in environment.items())
        self.status_file = os.path.join(self.directory, "status")
        self.pid_file = os.path.join(self.directory, "pid")
        script = "\n".join([
            # A Ctrl-C typed in the pane is the program's alone: the shell
            # catches it (its child gets the default action back).
            "trap : INT",
            "unset NO_COLOR %s" % " ".join(unset),
            "cd %s" % shlex.quote(cwd or os.getcwd()),
            # The program in a shell of its own whose process it becomes,
            # so that its process id is known.
            "sh -c 'echo $$ > %s; exec env %s %s'" % (
                self.pid_file, assignments.replace("'", "'\\''"),
                shlex.join(_command(program, arguments, clock)).replace("'", "'\\''")),
            "echo $? > %s" % shlex.quote(self.status_file),
            "tmux -S %s wait-for -S ended" % shlex.quote(self.socket),
            "exec sleep 600",
        ])
        script_file = os.path.join(self.directory, "run.sh")
        with open(script_file, "w") as f:
            f.write(script + "\n")
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "pane", "sh " + shlex.quote(script_file))

    def _ended(self):
        self.tmux("wait-for", "ended", timeout=60)
        with open(self.status_file) as f:
            return int(f.read())

    def run_to_end(self, program, arguments=(), clock=None, env=None, cwd=None, unset=()):
        """Runs the program in the pane and waits for its end; its status."""
        self._start(program, arguments, clock, env, cwd, unset)
        return self._ended()

    def _program_pid(self, program):
        """The program's process: the shell's, once it runs the program."""
        name = os.path.basename(program)[:15]
        deadline = time.monotonic() + 30
        pid = None
        while time.monotonic() < deadline:
            try:
                with open(self.pid_file) as f:
                    text = f.read().strip()
                pid = int(text) if text else None
            except FileNotFoundError:
                pass
            if pid and self._read_proc(pid, "comm").strip() == name:
                return pid
            time.sleep(0.01)
        raise RuntimeError("the program in the pane never started")

    @staticmethod
    def _read_proc(pid, name):
        try:
            with open("/proc/%d/%s" % (pid, name)) as f:
                return f.read()
        except (FileNotFoundError, ProcessLookupError):
            return ""

    def _waiting_for_a_key(self, pid):
        """Whether the program sleeps in a read or poll of its input."""
        stat, call = self._read_proc(pid, "stat"), self._read_proc(pid, "syscall").split()
        return ")" in stat and stat.rsplit(")", 1)[1].split()[0] == "S" and call[:1] in (["0"], ["7"], ["271"])

    def _bytes_read(self, pid):
        for line in self._read_proc(pid, "io").splitlines():
            if line.startswith("rchar:"):
                return int(line.split()[1])
        return None

    # The bytes tmux sends for a key (a character is one).
    KEY_BYTES = {"Enter": 1, "Escape": 1, "BSpace": 1, "Up": 3, "Down": 3, "Left": 3, "Right": 3,
                 "Home": 3, "End": 3, "PPage": 4, "NPage": 4, "C-c": 1}

    def run_with_keys(self, program, keys, arguments=(), clock=None, env=None, cwd=None):
        """Runs the program in the pane and types `keys` (a list of tmux key
        names and single characters), each when the program waits for a
        key, once it has read the one before.  (the screen at each wait, as
        many as keys, then its status and the screen after its end)."""
        self._start(program, arguments, clock, env, cwd)
        pid = self._program_pid(program)
        waits = []
        consumed = 0
        for key in keys:
            deadline = time.monotonic() + 30
            while True:
                read = self._bytes_read(pid)
                if read is None:
                    raise RuntimeError("the program ended before key %r" % key)
                if read >= consumed and self._waiting_for_a_key(pid):
                    break
                if time.monotonic() > deadline:
                    raise RuntimeError("the program never waited for key %r" % key)
                time.sleep(0.005)
            waits.append(self.screen())
            consumed = read + (1 if len(key) == 1 else self.KEY_BYTES[key])
            self.tmux("send-keys", "-t", "pane", *(["-l", key] if len(key) == 1 else [key]))
        status = self._ended()
        return waits, status, self.screen()

    def screen(self):
        captured = self.tmux("capture-pane", "-e", "-p", "-t", "pane")
        screen = screen_cells.screen_from_ansi(captured, continue_attribute=True)
        row, column = self.tmux("display-message", "-p", "-t", "pane", "#{cursor_y} #{cursor_x}").split()
        screen.cursor = (int(row), int(column))
        return screen

    def close(self):
        try:
            self.tmux("kill-server")
        except subprocess.CalledProcessError:
            pass
        shutil.rmtree(self.directory, ignore_errors=True)
