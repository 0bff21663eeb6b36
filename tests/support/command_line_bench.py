"""What every command-line test of the program sets up and how it ends: a home of its own with the
program's data folder below it, a display, the simulator, the environment a run gets; the one ERROR
line a refused run leaves; the script's verdict line and exit code."""
import collections
import contextlib
import os
import pathlib
import tempfile

import simulator_process
import xvfb

SCREEN = "1366x768x24"

# A run's place: its home, the data folder below it and its measurement log, the simulator's ports by
# name and its control port, the run's environment.
Bench = collections.namedtuple("Bench", "home data log ports control env")


def data_folder(home):
    return pathlib.Path(home, "Documents", "Quenvari", "Tessora")


def log_text(path):
    """A log's text so far; empty before the program has written one."""
    return path.read_text(errors="replace") if path.exists() else ""


def message_log(data):
    """The message logs of every day below the data folder, in order; empty before the first."""
    return "".join(p.read_text(errors="replace") for p in sorted((pathlib.Path(data) / "Log").glob("* MessageLog.txt")))


def run_env(home, display=None):
    """The environment of a run with `home` as its HOME: on `display` through xcb; with no display
    given, on the test's own (an accessibility bus's), where the run speaks to the screen reader."""
    if display is not None:
        return dict(os.environ, HOME=home, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    env = dict(os.environ, HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    return env


@contextlib.contextmanager
def bench(simulator, persona="qmx-pvq", own_display=True):
    """A home of its own, the simulator running as the persona and, with `own_display`, a display of
    its own (else the test's, see run_env): the Bench of a run there, all ended with the block."""
    with tempfile.TemporaryDirectory() as home, \
            (xvfb.own_display(SCREEN) if own_display else contextlib.nullcontext()) as display, \
            simulator_process.running(simulator, persona) as ports:
        data = data_folder(home)
        yield Bench(home, data, data / "Quenvari Tessora.log", ports, int(ports["control"]), run_env(home, display))


def read_only(folder):
    """The command prefix that runs a program with `folder` mounted read-only, in a mount namespace of
    its own (its user root there, mapped to the test's user), as on a read-only file system."""
    remount = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"'
    return ["unshare", "--map-root-user", "--mount", "sh", "-c", remount, "sh", str(folder)]


def one_error_line(code, out, wanted, alone=True):
    """Problems unless the run ended with 1 and its standard output (text or bytes) holds one whole
    ERROR line holding every text of `wanted`: as its only line, or with `alone` False as its only
    ERROR line among others."""
    error, end = (b"ERROR\t", b"\n") if isinstance(out, bytes) else ("ERROR\t", "\n")
    problems = [] if code == 1 else ["exit code %s, not 1" % code]
    lines = out.splitlines(keepends=True)
    errors = [line for line in lines if line.startswith(error)]
    if len(errors) != 1 or (alone and len(lines) != 1) or not errors[0].endswith(end) \
            or not all(text in errors[0] for text in wanted):
        problems.append("standard output %r, not one ERROR line naming %r" % (out, wanted))
    return problems


def verdict(problems, passed, shown=None):
    """The script's end: its problems on one FAIL line and 1, else the line `passed` and 0. A failure
    first prints what `shown` gives (a log, the files), when given."""
    if problems:
        if shown is not None:
            print(shown())
        print("FAIL: " + "; ".join(problems))
        return 1
    print(passed)
    return 0
