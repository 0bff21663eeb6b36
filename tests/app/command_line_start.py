#!/usr/bin/python3
"""A command-line run from its first byte, as a script, a pipeline or a service without a desktop starts
it, against the simulator's pvq unit:

  missing       a job file that is not there, named in lower case, in capitals ("typo.XML") and in mixed case
                ("Typo.Txt"): exit code 1 within 60 s and one ERROR line naming the path and "The jobfile
                passed as parameter does not exist.", nothing on the standard error and no box waiting; so
                on an English, a German and a Russian desktop; SIGTERM and SIGINT sent right after the start
                never give 0
  unreadable    a job file without read permission (read by an unprivileged user when the test is root):
                the same, naming the missing permission
  fifo          a FIFO as the job file, nobody writing to it: exit code 1 within 60 s and the ERROR line
                naming it as no regular file
  not_utf8      a spot job whose file name holds a byte that is no UTF-8 ("caf\\xe9.xml"): measured, its
                ten readings stored, exit code 0; then a job of such a name on runs that fail (a chart job
                the chart page refuses, the spot job where no unit answers): exit code 1 and one ERROR line
                naming the job as given, byte for byte
  capitals      the spot job named "S.XML": measured, stored, exit code 0
  no_tmpdir     the spot job run with TMPDIR naming a folder that does not exist: measured, stored, exit
                code 0
  closed        the spot job run with standard output and error closed: measured, stored, exit code 0
  piped         the spot job run with both streams into "head -n1": measured, stored, exit code 0, and
                no argument echoed to the reader
  no_display    the spot job run without a display in each form: neither DISPLAY, WAYLAND_DISPLAY nor
                QT_QPA_PLATFORM; QT_QPA_PLATFORM=xcb or "-platform xcb" without DISPLAY; WAYLAND_DISPLAY
                alone, naming a display where no compositor answers: exit code 1 within 60 s and one
                ERROR line saying what is missing, nothing on the standard error, nothing written; then
                the same run with QT_QPA_PLATFORM=offscreen: measured, stored, exit code 0
  unreachable_display
                the spot job run with DISPLAY naming a display no X server holds, with QT_QPA_PLATFORM=xcb
                and with no platform named: exit code 1 within 60 s and one ERROR line naming the display
                and QT_QPA_PLATFORM=offscreen, nothing written, nothing measured
  unwritable_home
                the chart job run where its data folder cannot be made: HOME a read-only mount (in a mount
                namespace of the run's own) and, when the test is root, a folder the run's user (nobody)
                may not write in: exit code 1 and one ERROR line naming the job, the first folder that
                could not be made (HOME's "Documents") and the system's reason ("Read-only file system",
                "Permission denied"); nothing written there
  no_home       the spot job run with HOME unset, then empty (the documents folder named elsewhere, where
                a run would have written): exit code 1, one ERROR line naming HOME, nothing written
  stalling_x    the spot job run with DISPLAY naming a display whose socket takes the connection and never
                answers the setup, with QT_QPA_PLATFORM=xcb and with no platform named: exit code 1 well within a
                minute and one ERROR line naming the display as not answering, nothing written, nothing measured
  stalling_wayland
                the spot job run on the X display with WAYLAND_DISPLAY naming a socket that takes the
                connection, answers four bytes of the first request and stalls (the folder of platform
                plugins given as the last argument holds Qt's Wayland platform or one that stands in for it), with no platform named and with "-platform
                wayland;xcb": the check gives up on it in a second or two, and the run goes on as without
                Wayland: measured, stored, exit code 0

Every wait is on the program's end, within bounds wide enough for a loaded machine.

usage: command_line_start.py <Tessora> <simulator> missing|unreadable|fifo|not_utf8|capitals|no_tmpdir|closed|piped|
       no_display|unreachable_display|stalling_x|unwritable_home|no_home|stalling_wayland
       [<folder of the wayland plugin>]
"""
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_run as runs  # noqa: E402
import command_line_unattended as unattended  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)

REFUSAL_BOUND = 60  # seconds a caller may wait for a run that cannot start
SIGNALLED_RUNS = 10
MISSING = "The jobfile passed as parameter does not exist."
UNREADABLE = "No read permission for the jobfile passed as parameter."
NOT_REGULAR = "The jobfile passed as parameter is not a regular file."


def finish(run, bound):
    """The run's exit code (None: still running after `bound` s, then killed), standard output and error."""
    try:
        out, err = run.communicate(timeout=bound)
        return run.returncode, out or b"", err or b""
    except subprocess.TimeoutExpired:
        run.kill()
        out, err = run.communicate()
        return None, out or b"", err or b""


def start(program, arguments, env, prefix=(), **streams):
    """The program started with `arguments`, run through the command `prefix` when one is given."""
    streams.setdefault("stdout", subprocess.PIPE)
    streams.setdefault("stderr", subprocess.PIPE)
    return subprocess.Popen(list(prefix) + [program] + arguments, env=env, **streams)


def one_error_line(what, code, out, wanted):
    """Problems unless the run ended with 1 and one ERROR line holding every bytes of `wanted`."""
    if code is None:
        code = "none (still running after %d s)" % REFUSAL_BOUND
    return ["%s: %s" % (what, p) for p in bench.one_error_line(code, out, wanted)]


def refused_problems(program, job, cause, env, what, prefix=()):
    """The job refused at once on each desktop, then never a 0 for a signal right after the start."""
    arguments = ["IP:127.0.0.1:9", job]
    problems = []
    for desktop in ("C.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"):
        code, out, err = finish(start(program, arguments, dict(env, LC_ALL=desktop), prefix), REFUSAL_BOUND)
        problems += one_error_line("%s on %s" % (what, desktop), code, out, [job.encode(), cause.encode()])
        if err:
            problems.append("%s on %s: standard error %r" % (what, desktop, err))
    for i in range(SIGNALLED_RUNS):
        sent = signal.SIGTERM if i % 2 == 0 else signal.SIGINT
        run = start(program, arguments, env, prefix)
        run.send_signal(sent)
        code, out, _ = finish(run, REFUSAL_BOUND)
        if code is None or code == 0:
            problems.append("%s, %s at the start: exit code %s" % (what, sent.name, code))
    return problems


def as_nobody():
    """The command prefix that runs a program as an unprivileged user, when the test is root."""
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"] if os.geteuid() == 0 else []


def unwritable_home_problems(program, address, home, env, control):
    job = runs.lay_job("chart", home, bench.data_folder(home), control)
    documents = os.path.join(home, "Documents")
    ways = [("a read-only home", bench.read_only(home), "Read-only file system")]
    if os.geteuid() == 0:
        # Another user's home: readable, its job too, but not writable.
        ways.append(("a home not the user's", as_nobody(), "Permission denied"))
    os.chmod(home, 0o755)
    problems = []
    for what, prefix, reason in ways:
        code, out, _ = finish(start(program, [address, job], env, prefix), runs.MEASURING_BOUND)
        problems += one_error_line(what, code, out, [job.encode(), documents.encode(), reason.encode()])
        if os.path.exists(documents):
            problems.append("%s: the run wrote %s" % (what, documents))
    return problems


def measured_problems(code, data):
    """Problems unless the spot job ended with 0 and its ten readings stored."""
    measurements = data / "Spot" / "Measurements"
    labs = sorted(measurements.glob("*.lab.txt")) if measurements.is_dir() else []
    problems = [] if code == 0 else ["exit code %s" % code]
    # A spot job stores its readings under the job's name and under a dated one.
    if not labs or any(len(runs.lab_rows(lab)) != 10 for lab in labs):
        problems.append("Lab files %s, not of ten readings" % [p.name for p in labs])
    return problems


def spot_job(home, name=b"S.xml", text=runs.SPOT_JOB.replace("OUTPUT", "")):
    path = os.path.join(os.fsencode(home), name)
    with open(path, "w") as job:
        job.write(text)
    return path


UNSIZED_CHART_JOB = runs.CHART_JOB.replace("Target_Size_X=100\n", "").replace("Target_Size_Y=50\n", "")


def failing_not_utf8_problems(program, address, home, env):
    """A job named with a byte that is no UTF-8 on runs that fail: each ERROR line names it as given."""
    problems = []
    runs_that_fail = (("refused by the chart page", UNSIZED_CHART_JOB, address, b"target size x"),
                      ("where no unit answers", runs.SPOT_JOB.replace("OUTPUT", ""),
                       "IP:127.0.0.1:%d" % unattended.free_port(), b"Unable to find the instrument"))
    for what, text, at, cause in runs_that_fail:
        job = spot_job(home, b"fail\xe9.xml", text)
        code, out, _ = finish(start(program, [at.encode(), job], env), runs.ENDING_BOUND)
        problems += one_error_line("a failing run %s" % what, code, out, [job, cause])
        if b"\xef\xbf\xbd" in out:
            problems.append("a failing run %s: the line names the program's reading of the name: %r" % (what, out))
    return problems


def no_display_problems(program, address, job, env, data):
    """Each form of a run without a display: ended at once by its ERROR line, having written nothing."""
    bare = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    runtime = os.path.join(os.fsdecode(os.path.dirname(job)), "runtime")
    os.makedirs(runtime, mode=0o700)
    forms = (("nothing named", [], {}, [b"DISPLAY"]),
             ("QT_QPA_PLATFORM=xcb", [], {"QT_QPA_PLATFORM": "xcb"}, [b"xcb", b"DISPLAY"]),
             ("-platform xcb", [b"-platform", b"xcb"], {}, [b"xcb", b"DISPLAY"]),
             ("WAYLAND_DISPLAY alone", [], {"WAYLAND_DISPLAY": "wayland-9", "XDG_RUNTIME_DIR": runtime},
              [b"wayland", b"DISPLAY"]))
    problems = []
    for what, before, more, wanted in forms:
        code, out, err = finish(start(program, before + [address.encode(), job], dict(bare, **more)), REFUSAL_BOUND)
        problems += one_error_line(what, code, out, wanted + [b"QT_QPA_PLATFORM=offscreen"])
        if err:
            problems.append("%s: standard error %r" % (what, err))
        if data.exists():
            problems.append("%s: the run wrote %s" % (what, sorted(str(p) for p in data.rglob("*"))[:3]))
    code, out, _ = finish(start(program, [address, job], dict(bare, QT_QPA_PLATFORM="offscreen")), runs.MEASURING_BOUND)
    return problems + ["offscreen: %s" % p for p in measured_problems(code, data)]


class StallingSocket:
    """A Unix socket bound at `address` that takes every connection and hands each to `stall` on a thread of
    its own; how many it took, and how long each stayed open, once it is closed."""

    def __init__(self, address):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(address)
        self.listener.listen(8)
        self.taken = 0
        self.lasted = []
        self.lock = threading.Lock()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                link, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.taken += 1
            threading.Thread(target=self.held, args=(link,), daemon=True).start()

    def held(self, link):
        taken = time.monotonic()
        with link:
            self.stall(link)
            # Until the other side gives up and closes.
            while link.recv(64):
                pass
        with self.lock:
            self.lasted.append(time.monotonic() - taken)

    def stall(self, link):
        pass

    def close(self):
        self.listener.close()


class StallingCompositor(StallingSocket):
    """A Wayland socket that reads the first request, answers four bytes of the eight a message header has
    and says nothing more."""

    def stall(self, link):
        link.recv(12)
        link.sendall(b"\x01\x00\x00\x00")


class StallingXServer(StallingSocket):
    """The socket of X display `number` in the abstract namespace, where the X library looks first: it reads
    what comes and never answers the setup."""

    def __init__(self, number):
        super().__init__("\0/tmp/.X11-unix/X%d" % number)


# How long the check may hold a run on a stalling display: its bound is a second and a half; this
# leaves a loaded machine room, and a check that waits for good never ends.
STALL_BOUND = 15


def stalling_wayland_problems(program, address, home, env, data, plugins):
    # A folder without a Wayland platform would leave the check nothing to give up on.
    if not any("wayland" in name for name in os.listdir(plugins)):
        return ["no Wayland platform in %s" % plugins]
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    compositor = StallingCompositor(os.path.join(runtime, "wayland-stall"))
    problems = []
    try:
        wayland = {k: v for k, v in env.items() if k != "QT_QPA_PLATFORM"}
        wayland.update(WAYLAND_DISPLAY="wayland-stall", XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM_PLUGIN_PATH=plugins)
        # Wayland first as the session says, and as Qt's own option names it (which Qt takes before
        # QT_QPA_PLATFORM).
        for named in ([], [b"-platform", b"wayland;xcb"]):
            shutil.rmtree(data, ignore_errors=True)
            job = spot_job(home)
            code, out, err = finish(start(program, named + [address.encode(), job], wayland), runs.MEASURING_BOUND)
            what = "platform %s: " % (named[1].decode() if named else "not named")
            problems += [what + p for p in measured_problems(code, data) + (["standard output %r" % out] if out else [])]
    finally:
        compositor.close()
    with compositor.lock:
        lasted = list(compositor.lasted)
    if not lasted:
        problems.append("nothing asked the stalling display")
    elif max(lasted) > STALL_BOUND:
        problems.append("the check held on to the stalling display for %.1f s" % max(lasted))
    return problems


def on_display(env, display):
    """The environments of a run on X display `display`: with QT_QPA_PLATFORM=xcb and with no
    platform named, each with its description."""
    for platform in ("xcb", None):
        away = {k: v for k, v in env.items() if k != "QT_QPA_PLATFORM"}
        away["DISPLAY"] = display
        if platform:
            away["QT_QPA_PLATFORM"] = platform
        yield "display %s, platform %s" % (display, platform or "not named"), away


def stalling_x_problems(program, address, job, env, data):
    display = unused_display(STALLING_DISPLAYS)
    server = StallingXServer(int(display[1:]))
    problems = []
    try:
        for what, away in on_display(env, display):
            what = "a stalling " + what
            code, out, _ = finish(start(program, [address, job], away), REFUSAL_BOUND)
            problems += one_error_line(what, code, out, [display.encode(), b"does not answer", b"QT_QPA_PLATFORM=offscreen"])
            if data.exists():
                problems.append("%s: the run wrote %s" % (what, sorted(str(p) for p in data.rglob("*"))[:3]))
    finally:
        server.close()
    with server.lock:
        if server.taken == 0:
            problems.append("nothing asked the stalling display")
    return problems


# Displays that are named as held by no server, and those this script's stalling X server holds: apart,
# so that a run looking for a display nobody holds never meets the stalling one of a test beside it.
UNHELD_DISPLAYS = range(5000, 6000)
STALLING_DISPLAYS = range(7000, 8000)


def unused_display(numbers=UNHELD_DISPLAYS):
    """A display name that no X server holds: neither its socket (a file, or a name in the abstract
    namespace) nor its lock file is there."""
    with open("/proc/net/unix") as sockets:
        abstract = {line.split()[-1] for line in sockets if line.rstrip().split()[-1].startswith("@")}
    for number in numbers:
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number) \
                and "@/tmp/.X11-unix/X%d" % number not in abstract:
            return ":%d" % number
    raise RuntimeError("every display from :%d to :%d is held" % (numbers[0], numbers[-1]))


def mode_problems(mode, program, ports, home, env):
    data = bench.data_folder(home)
    address = "IP:127.0.0.1:" + ports["tcp"]
    if mode == "missing":
        return sum((refused_problems(program, os.path.join(home, name), MISSING, env, "a missing job " + name)
                    for name in ("typo.xml", "typo.XML", "Typo.Txt")), [])
    if mode == "unreadable":
        job = os.fsdecode(spot_job(home))
        os.chmod(job, 0)
        # The unprivileged user writes the run's log under the home folder.
        os.chmod(home, 0o777)
        return refused_problems(program, job, UNREADABLE, env, "an unreadable job", as_nobody())
    if mode == "fifo":
        job = os.path.join(home, "job.xml")
        os.mkfifo(job)
        code, out, _ = finish(start(program, [address, job], env), REFUSAL_BOUND)
        return one_error_line("a FIFO", code, out, [job.encode(), NOT_REGULAR.encode()])
    if mode == "not_utf8":
        job = spot_job(home, b"caf\xe9.xml")
        code, out, _ = finish(start(program, [address.encode(), job], env), runs.MEASURING_BOUND)
        problems = measured_problems(code, data)
        problems += ["standard output %r" % out] if out else []
        return problems + failing_not_utf8_problems(program, address, home, env)
    if mode in ("capitals", "no_tmpdir"):
        job = spot_job(home, b"S.XML" if mode == "capitals" else b"S.xml")
        more = {"TMPDIR": os.path.join(home, "no-such-folder")} if mode == "no_tmpdir" else {}
        code, out, err = finish(start(program, [address.encode(), job], dict(env, **more)), runs.MEASURING_BOUND)
        return measured_problems(code, data) + (["standard output %r" % out] if out else [])
    if mode == "closed":
        job = spot_job(home)
        closing = lambda: (os.close(1), os.close(2))
        run = start(program, [address, job], env, stdout=None, stderr=None, preexec_fn=closing)
        return measured_problems(finish(run, runs.MEASURING_BOUND)[0], data)
    if mode == "piped":
        job = spot_job(home)
        read, write = os.pipe()
        head = subprocess.Popen(["head", "-n1"], stdin=read, stdout=subprocess.PIPE)
        os.close(read)
        run = start(program, [address, job], env, stdout=write, stderr=write)
        os.close(write)
        problems = measured_problems(finish(run, runs.MEASURING_BOUND)[0], data)
        said = head.communicate(timeout=REFUSAL_BOUND)[0]
        # The instrument library may say what it missed; the arguments are never echoed back.
        echoed = [word for word in (address.encode(), job) if word in said]
        return problems + (["the reader got %r" % said] if echoed or said.startswith(b"qt.") else [])
    if mode == "no_display":
        return no_display_problems(program, address, spot_job(home), env, data)
    if mode == "unreachable_display":
        job = spot_job(home)
        display = unused_display()
        problems = []
        for what, away in on_display(env, display):
            code, out, _ = finish(start(program, [address, job], away), REFUSAL_BOUND)
            problems += one_error_line(what, code, out, [display.encode(), b"QT_QPA_PLATFORM=offscreen"])
            if data.exists():
                problems.append("%s: the run wrote %s" % (what, sorted(str(p) for p in data.rglob("*"))[:3]))
        return problems
    if mode == "stalling_x":
        return stalling_x_problems(program, address, spot_job(home), env, data)
    if mode == "unwritable_home":
        return unwritable_home_problems(program, address, home, env, int(ports["control"]))
    if mode == "stalling_wayland":
        return stalling_wayland_problems(program, address, home, env, data, sys.argv[4])
    # no_home: the documents folder, which HOME would hold, named through the desktop's folder list.
    job = spot_job(home)
    config, documents = pathlib.Path(home, "config"), pathlib.Path(home, "documents")
    config.mkdir()
    documents.mkdir()
    (config / "user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="%s"\n' % documents)
    problems = []
    for what, value in (("HOME unset", None), ("HOME empty", "")):
        homeless = {k: v for k, v in env.items() if k != "HOME"}
        homeless["XDG_CONFIG_HOME"] = str(config)
        if value is not None:
            homeless["HOME"] = value
        code, out, _ = finish(start(program, [address, job], homeless, cwd=home), REFUSAL_BOUND)
        problems += one_error_line(what, code, out, [b"HOME"])
        written = sorted(str(p) for p in documents.rglob("*")) + sorted(str(p) for p in data.rglob("*"))
        if written:
            problems.append("%s: the run wrote %d files, among them %s" % (what, len(written), written[:3]))
    return problems


def main():
    program, simulator, mode = sys.argv[1:4]
    program = os.path.abspath(program)
    with bench.bench(simulator) as place:
        env = dict(place.env)
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("WAYLAND_DISPLAY", None)
        taken = len(runs.readings(place.control))
        problems = mode_problems(mode, program, place.ports, place.home, env)
        if mode in ("missing", "unreadable", "fifo", "unreachable_display", "stalling_x", "no_home") and len(runs.readings(place.control)) != taken:
            problems.append("the unit measured")
    return bench.verdict(problems, "the %s runs ended as they should" % mode)


if __name__ == "__main__":
    sys.exit(main())
