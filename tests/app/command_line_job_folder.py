#!/usr/bin/python3
"""A folder given as the command line's job (named "jobs", and named "x.xml"), with the simulator's
pvq unit named beside it: the run ends within its bound with exit code 1 and one ERROR line naming the
folder. A job file that is no job ("<Job"): nobody is at the screen, and the run answers its box itself;
the program ends by itself with exit code 1 and the ERROR line. Nothing was measured (the simulator's
transcript). Every wait is on an event, with wide bounds for a loaded machine.

usage: command_line_job_folder.py <Tessora> <simulator>
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import simulator_process  # noqa: E402  (likewise)

END_BOUND = 300  # seconds from the start to the program's end: wide, for a loaded machine
ERROR_LINE = "ERROR\tThe job passed as parameter has an invalid format."
FOLDER_LINE = "ERROR\tThe jobfile passed as parameter is a folder. "


def refused(tessora, ports, name, lay, wanted):
    """One run in a home of its own with the job of that name laid by `lay`: its end within the bound
    with exit code 1 and exactly the output `wanted` gives for the job's path, nothing measured. Its
    problems."""
    with tempfile.TemporaryDirectory() as home:
        job = pathlib.Path(home, name)
        lay(job)
        taken = len(runs.readings(int(ports["control"])))
        code, printed = runs.run_program(tessora, ["IP:127.0.0.1:" + ports["tcp"], str(job)], bench.run_env(home),
                                         END_BOUND)
        problems = [] if code == 1 else ["exit code %s, not 1" % code]
        if printed != wanted(job):
            problems.append("standard output %r" % printed)
        if len(runs.readings(int(ports["control"]))) != taken:
            problems.append("the unit measured: %s" % runs.readings(int(ports["control"]))[taken:][:3])
    return ["%s: %s" % (name, p) for p in problems]


def inner(tessora, simulator):
    import gi
    gi.require_version("Atspi", "2.0")
    bus.patient()
    folder = lambda job: FOLDER_LINE + str(job) + "\n"
    with simulator_process.running(simulator) as ports:
        problems = refused(tessora, ports, "jobs", pathlib.Path.mkdir, folder)
        problems += refused(tessora, ports, "x.xml", pathlib.Path.mkdir, folder)
        problems += refused(tessora, ports, "broken.xml", lambda job: job.write_text("<Job"), lambda job: ERROR_LINE)
    return bench.verdict(problems, "both folder runs ended at once, the broken job's by itself, each with 1 and its "
                                   "ERROR line")


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner, arguments=2))
