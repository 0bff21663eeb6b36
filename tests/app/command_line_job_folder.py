#!/usr/bin/python3
"""A folder given as the command line's job (named "jobs", and named "x.xml"), with the simulator's
pvq unit named beside it: the run ends within 60 s with exit code 1 and one ERROR line naming the
folder, no box waiting for anybody. A job file that is no job ("<Job"): the program shows its box in
front, focused, its Close button reachable by keyboard, and keeps it so while the start-up window's
time passes; a screen-reader user answers it by that button over the AT-SPI bus; the program then ends
within 60 s with exit code 1 and the ERROR line. Nothing was measured (the simulator's transcript).
Every wait is on an event, with wide bounds for a loaded machine; only the watch of the box is timed.

usage: command_line_job_folder.py <Tessora> <simulator>
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import simulator_process  # noqa: E402

END_BOUND = 60  # seconds from the box's answer to the program's end
# Seconds the box is watched before it is answered: it must stay in front and focused while the
# program's start-up window would have come (a second after the start).
HOLD = 3
ERROR_LINE = "ERROR\tThe job passed as parameter has an invalid format."
FOLDER_LINE = "ERROR\tThe jobfile passed as parameter is a folder. "


def control(port, line):
    """A control command's answer lines (the transcript ends with ".")."""
    import socket
    with socket.create_connection(("127.0.0.1", port)) as link:
        stream = link.makefile("rw")
        stream.write(line + "\n")
        stream.flush()
        answer = [stream.readline().rstrip("\n")]
        while line == "transcript" and answer[-1] not in (".", ""):
            answer.append(stream.readline().rstrip("\n"))
        return answer


def failure_box(app):
    """The box on show with a Close button: (its window, the button), else None."""
    from gi.repository import Atspi
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None or not window.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        close = [node for name, _, _, node in bus.controls(window) if name == "Close"]
        if close:
            return window, close[0]
    return None


def answered_in_front(app):
    """The box, once it is the active window and its Close button has the keyboard focus."""
    from gi.repository import Atspi
    app.clear_cache()
    found = failure_box(app)
    if not found:
        return None
    window, close = found
    states = close.get_state_set()
    if (window.get_state_set().contains(Atspi.StateType.ACTIVE) and states.contains(Atspi.StateType.FOCUSABLE)
            and states.contains(Atspi.StateType.FOCUSED)):
        return found
    return None


def refused_folder(tessora, ports, name):
    """One run with a folder of that name as the job, ended at once; its problems."""
    with tempfile.TemporaryDirectory() as home:
        job = pathlib.Path(home, name)
        job.mkdir()
        env = dict(os.environ, HOME=home)
        program = subprocess.Popen([tessora, "IP:127.0.0.1:" + ports["tcp"], str(job)], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
        try:
            printed = program.communicate(timeout=END_BOUND)[0]
        except subprocess.TimeoutExpired:
            program.kill()
            program.communicate()
            return ["%s: still running %d s after its start" % (name, END_BOUND)]
    problems = []
    if program.returncode != 1:
        problems.append("exit code %s, not 1" % program.returncode)
    if printed != FOLDER_LINE + str(job) + "\n":
        problems.append("standard output %r" % printed)
    return ["%s: %s" % (name, p) for p in problems]


def run(tessora, ports, name):
    """One run with a job file of that name that is no job; its problems."""
    home = tempfile.TemporaryDirectory()
    job = pathlib.Path(home.name, name)
    job.write_text("<Job")
    env = dict(os.environ, HOME=home.name, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    program = subprocess.Popen([tessora, "IP:127.0.0.1:" + ports["tcp"], str(job)], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
    problems = []
    try:
        app = bus.until("Tessora on the accessibility bus", lambda: bus.application_of(program.pid))
        window, close = bus.until("the job's box in front, its Close button focused", lambda: answered_in_front(app),
                                  lambda: bus.windows(app))
        held = time.monotonic() + HOLD
        while time.monotonic() < held:
            if not answered_in_front(app):
                problems.append("the box lost the front or its focus; on show: %s" % bus.windows(app))
                break
            time.sleep(0.2)
        texts = " ".join(bus.labels(window))
        if "has an invalid format" not in texts:
            problems.append("the box says %r" % texts)
        actions = close.get_action_iface()
        names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
        answered = time.monotonic()
        assert actions.do_action(names.index("Press")), names
        try:
            printed = program.communicate(timeout=END_BOUND)[0]
        except subprocess.TimeoutExpired:
            problems.append("still running %d s after its box was answered; on show: %s" % (END_BOUND, bus.windows(app)))
            return problems
        print("%s: ended %.1f s after the box was answered" % (name, time.monotonic() - answered), flush=True)
        if program.returncode != 1:
            problems.append("exit code %s, not 1" % program.returncode)
        if printed != ERROR_LINE:
            problems.append("standard output %r" % printed)
    finally:
        if program.poll() is None:
            program.kill()
            program.communicate()
        home.cleanup()
    readings = [line for line in control(int(ports["control"]), "transcript") if line.startswith("reading")]
    if readings:
        problems.append("the unit measured: %s" % readings[:3])
    return ["%s: %s" % (name, p) for p in problems]


def inner(tessora, simulator):
    import gi
    gi.require_version("Atspi", "2.0")
    bus.patient()
    with simulator_process.running(simulator) as ports:
        problems = refused_folder(tessora, ports, "jobs") + refused_folder(tessora, ports, "x.xml")
        problems += run(tessora, ports, "broken.xml")
    if problems:
        print("FAIL: " + "; ".join(problems))
        return 1
    print("both folder runs ended at once, the broken job's with its box answered, each with 1 and its ERROR line")
    return 0


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner, arguments=2))
