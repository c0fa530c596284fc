"""The Linux build's screens as cells, to hold against DOS's: a run's final
screen from its `DAYCOUNT_CONSOLE=ansi` output, and a tmux pane's screen
(a run drawing live in a terminal), both read back by screen_cells.  A
clock setting runs the program under faketime; TZ is the caller's to set
(as DOSBox's clock has the host's local time)."""

import os
import shlex
import shutil
import subprocess
import tempfile

import screen_cells


def faketime_missing():
    return None if shutil.which("faketime") else "faketime is not installed (apt-get install faketime)"


def tmux_missing():
    return None if shutil.which("tmux") else "tmux is not installed (apt-get install tmux)"


def _command(program, arguments, clock):
    command = [program, *arguments]
    return ["faketime", clock, *command] if clock else command


def run_final_screen(program, arguments=(), clock=None, env=None, console="ansi"):
    """(status, Screen, standard error) of a run that prints its final
    screen to standard output: as escape sequences (console "ansi") or as
    plain text ("text", characters only)."""
    environment = dict(os.environ if env is None else env, DAYCOUNT_CONSOLE=console)
    environment.pop("NO_COLOR", None)
    completed = subprocess.run(_command(program, arguments, clock), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, timeout=60)
    return completed.returncode, screen_cells.screen_from_ansi(completed.stdout), completed.stderr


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

    def run_to_end(self, program, arguments=(), clock=None, env=None):
        """Runs the program in the pane and waits for its end; its status."""
        environment = dict(env or {})
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in environment.items())
        status_file = os.path.join(self.directory, "status")
        script = "\n".join([
            "unset NO_COLOR",
            "%s %s" % (assignments, shlex.join(_command(program, arguments, clock))),
            "echo $? > %s" % shlex.quote(status_file),
            "tmux -S %s wait-for -S ended" % shlex.quote(self.socket),
            "exec sleep 600",
        ])
        script_file = os.path.join(self.directory, "run.sh")
        with open(script_file, "w") as f:
            f.write(script + "\n")
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "pane", "sh " + shlex.quote(script_file))
        self.tmux("wait-for", "ended", timeout=60)
        with open(status_file) as f:
            return int(f.read())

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
