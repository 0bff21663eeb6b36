#!/usr/bin/python3
"""A command-line chart run (the simulator's pvq unit, the one-page chart of 10 x 5 patches), or an
output-control run ("control": the shipped chart of 10 x 10 patches judged by its tolerance file),
killed with SIGKILL where a script's hard time-out or a power cut may find it, then run whole:

  reservation   the save has just reserved the measurement's name (an empty "<name>.bin")
  exports       the save writes its first file after the reservation (its writer flushes it to disk):
                the chart's first export, the output-control save's native file
  backup        the measuring thread writes its crash backup (the writer flushes its temporary file)

The program runs under gdb, which stops it at that point and kills it there: the test waits on that
event, never on time. The killed run must have left its debris (else the point was never reached).
Then the job runs whole, twice, each after a run killed alike: every run ends 0; the measurements
folder holds no empty ".bin", no writer's temporary file ("*.part<tag>-<pid>-<n>") and no save's mark; the
first whole run's files keep their bytes through the second kill and run; what the killed save had
exported lies under AbortedMeasurements, never under Measurements.

usage: command_line_killed_save.py <Tessora> <simulator> reservation|exports|backup [chart|control]
"""
import hashlib
import pathlib
import re
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_cut_run as cut  # noqa: E402
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)

# Where gdb stops the program before it kills it: breakpoints set one after the other.
STOPS = {
    "reservation": ["tbreak Utils::ReserveUniqueName", "run", "finish"],
    "exports": ["tbreak Utils::ReserveUniqueName", "run", "finish", "eval \"break fsync thread %d\", $_thread",
                "continue"],
    "backup": ["tbreak MeasureThread::saveCurrentMeasurement", "run", "tbreak TargetUtil::saveMeasurement",
               "continue", "eval \"break fsync thread %d\", $_thread", "continue"],
}
TEMPORARY = re.compile(r"\.part(?:[0-9a-f]{16}-)?\d+-\d+$")
# The measuring thread's own files, which every run rewrites.
WORKING_FILES = ("currentMeasurement.bin", "lastMeasurement.bin")


def killed_run(program, job, ports, env, point):
    """The job run under gdb and killed at the point; gdb's transcript."""
    commands = ["set pagination off", "set confirm off", "set startup-with-shell off",
                "handle SIGPIPE SIGUSR1 SIGUSR2 nostop noprint pass"] + STOPS[point] + ["info symbol $pc", "bt 8", "kill"]
    arguments = ["gdb", "-nx", "-batch"]
    for command in commands:
        arguments += ["-ex", command]
    arguments += ["--args", program, "IP:127.0.0.1:" + ports["tcp"], job]
    done = subprocess.run(arguments, env=dict(env, DEBUGINFOD_URLS=""), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, text=True, errors="replace",
                          timeout=run.MEASURING_BOUND)
    return done.stdout


def debris(folder):
    """What in the folder looks like a measurement and is none, or belongs to no running writer."""
    if not folder.is_dir():
        return []
    found = []
    for path in folder.iterdir():
        if not path.is_file():
            continue
        if path.suffix == ".bin" and path.stat().st_size == 0:
            found.append(path.name + " (empty)")
        elif TEMPORARY.search(path.name) or path.name.startswith((".unfinished-save-", ".unfinished-sweep-")):
            found.append(path.name)
    return sorted(found)


def checksums(folder):
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest() for p in folder.iterdir() if p.is_file()}


def kill_problems(program, job, ports, env, folder, point, round_):
    said = killed_run(program, job, ports, env, point)
    left = debris(folder)
    if point == "backup":
        hit = any(TEMPORARY.search(name) and name.startswith("currentMeasurement.bin") for name in left)
    else:
        hit = any(name.endswith(".bin (empty)") for name in left)
    if not hit:
        files = sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []
        return ["kill %d never reached the %s (left %s; gdb said %s)" % (round_, point, files, said[-2000:])]
    return []


def whole_problems(program, job, ports, env, folder, road, round_):
    process = cut.start(program, job, ports, env)
    code, out, err = cut.finish(process, run.MEASURING_BOUND)
    problems = []
    if code != 0 or out.strip():
        problems.append("whole run %d: exit code %s, standard output %r, error %r" % (round_, code, out, err[-500:]))
    left = debris(folder)
    if left:
        problems.append("whole run %d left %s" % (round_, left))
    stored = sorted(folder.glob(road.files + ".bin"))
    try:
        whole = [p for p in stored if len(cut.read_native(p)[3]) == road.patches]
    except (OSError, ValueError, struct.error) as error:
        return problems + ["whole run %d: %s" % (round_, error)]
    if len(whole) != round_ or len(stored) != round_:
        problems.append("whole run %d: native files %s" % (round_, sorted(p.name for p in folder.iterdir())))
    return problems


def main():
    program, simulator, point = sys.argv[1:4]
    road = cut.ROADS[sys.argv[4] if len(sys.argv) > 4 else "chart"]
    if not shutil.which("gdb"):
        print("FAIL: gdb is needed to stop the program where it is killed")
        return 1
    with cut.road_job(simulator, road) as (job, ports, env, data, log):
        folder = data / road.folder
        problems = kill_problems(program, job, ports, env, folder, point, 1)
        if not problems:
            problems = whole_problems(program, job, ports, env, folder, road, 1)
        if not problems:
            first = checksums(folder)
            problems = kill_problems(program, job, ports, env, folder, point, 2)
            if not problems:
                problems = whole_problems(program, job, ports, env, folder, road, 2)
                now = checksums(folder)
                changed = sorted(name for name, digest in first.items()
                                 if now.get(name) != digest and name not in WORKING_FILES)
                if changed:
                    problems.append("the first whole run's files changed: %s" % changed)
        aside = folder / "AbortedMeasurements"
        if aside.is_dir() and any(p.name.endswith(".bin") and p.stat().st_size == 0 for p in aside.iterdir()):
            problems.append("an empty native file was set aside: %s" % sorted(p.name for p in aside.iterdir()))
        return bench.verdict(problems, "the runs killed at the %s left nothing behind" % point,
                             lambda: "files: %s" % sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))
                             if folder.is_dir() else "")


if __name__ == "__main__":
    sys.exit(main())
