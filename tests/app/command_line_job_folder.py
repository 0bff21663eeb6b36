#!/usr/bin/python3
"""A folder given as the command line's job (named "jobs", and named "x.xml"), with the simulator's
pvq unit named beside it: the run ends within its bound with exit code 1 and one ERROR line naming the
folder. A job file that is no job ("<Job"): nobody is at the screen, and the run answers its box itself;
the program ends by itself with exit code 1 and the ERROR line. Nothing was measured (the simulator's
transcript). Every wait is on an event, with wide bounds for a loaded machine.

usage: command_line_job_folder.py <Tessora> <simulator>
"""
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import simulator_process  # noqa: E402

END_BOUND = 300  # seconds from the start to the program's end: wide, for a loaded machine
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
    env = dict(os.environ, HOME=home.name)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    program = subprocess.Popen([tessora, "IP:127.0.0.1:" + ports["tcp"], str(job)], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
    problems = []
    try:
        try:
            printed = program.communicate(timeout=END_BOUND)[0]
        except subprocess.TimeoutExpired:
            problems.append("still running %d s after its start" % END_BOUND)
            return problems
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
    print("both folder runs ended at once, the broken job's by itself, each with 1 and its ERROR line")
    return 0


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner, arguments=2))
