#!/usr/bin/python3
"""Two command-line runs of one chart job whose stored measurements carry the same minute, one after
the other on one data folder, each on its own sheet (the simulator's pvq unit, the sheet changed
between the runs): the first keeps the name made of its stamp, the second takes the next free one
("-1"), and each set of files is whole and holds its own sheet's values.

The name's stamp is the local time of the measurement, to the minute. The runs fall into one minute by
the time zone the test gives the second run: its local clock is set back so that, if it takes as long
as the first, it stores its measurement half a minute into the first one's minute. A round where it
still fell into another minute proves nothing and is run again on a fresh folder.

usage: command_line_same_minute.py <Tessora> <simulator>
"""
import datetime
import os
import pathlib
import re
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import simulator_process  # noqa: E402  (likewise)
import xvfb  # noqa: E402  (likewise)

# The sheet of the job (10 x 5 patches of 10 mm); "page" 2 is the simulator's next five rows, which are
# lighter by 5 x 55 / 9 L*.
SHEETS = ("chart 3000 500 1000 500 1000 1500 10 5 1", "chart 3000 500 1000 500 1000 1500 10 5 2")
LIGHTER = 5 * 55.0 / 9.0
ROUNDS = 4
STAMP = re.compile(r"^C-(\d{12})0000(-\d+)?\.bin$")


def time_zone(behind_seconds):
    """A POSIX time zone whose clock is `behind_seconds` behind UTC (ahead when negative)."""
    hours, rest = divmod(abs(round(behind_seconds)), 3600)
    return "TST%s%d:%02d:%02d" % ("+" if behind_seconds >= 0 else "-", hours, rest // 60, rest % 60)


def stored_sets(folder):
    """The measurements of the folder by name: {name: [file names]}; the names carry the stamp."""
    sets = {}
    for path in folder.iterdir():
        match = STAMP.match(path.name)
        if match:
            name = path.name[:-len(".bin")]
            sets[name] = sorted(p.name[len(name):] for p in folder.iterdir()
                                if p.name.startswith(name + ".") and p.is_file())
    return sets


def one_round(program, ports, home):
    """Two runs; (problems, whether the second fell into the first one's minute)."""
    data = bench.data_folder(home)
    job = pathlib.Path(home, "C.xml")
    job.write_text(run.CHART_JOB)
    env = dict(bench.run_env(home, os.environ["DISPLAY"]), TZ="UTC0")
    measurements = data / "Chart" / "Measurements"
    assert run.control(int(ports["control"]), SHEETS[0]) == "ok"
    started = time.time()
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], str(job)], env, run.MEASURING_BOUND)
    took = time.time() - started
    if code != 0 or printed.strip():
        return ["first run: exit code %s, standard output %r" % (code, printed)], True
    first = stored_sets(measurements)
    if len(first) != 1:
        return ["first run stored %s" % first], True
    first_name = next(iter(first))
    minute = datetime.datetime.strptime(STAMP.match(first_name + ".bin").group(1), "%Y%m%d%H%M").replace(
        tzinfo=datetime.timezone.utc)

    assert run.control(int(ports["control"]), SHEETS[1]) == "ok"
    # Taking as long as the first, the second run stores half a minute into the first one's minute.
    started = time.time()
    env["TZ"] = time_zone(started + took - (minute.timestamp() + 30))
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], str(job)], env, run.MEASURING_BOUND)
    if code != 0 or printed.strip():
        return ["second run: exit code %s, standard output %r" % (code, printed)], True
    sets = stored_sets(measurements)
    others = [name for name in sets if name != first_name and not name.startswith(first_name + "-")]
    if others:
        return ["the second run fell into another minute: %s" % sorted(sets)], False
    problems = []
    second_name = first_name + "-1"
    if sorted(sets) != [first_name, second_name]:
        return ["measurements after two runs in one minute: %s" % sets], True
    # Both sets whole: the same kinds of files, the native one not empty.
    if sets[first_name] != sets[second_name] or sets[first_name] != first[first_name]:
        problems.append("the sets differ: %s" % sets)
    for name in sets:
        if (measurements / (name + ".bin")).stat().st_size == 0:
            problems.append("%s.bin is empty" % name)
    # Each set holds its own sheet's values: the second sheet is lighter, patch by patch.
    labs = [{f[0]: float(f[2]) for f in run.lab_rows(measurements / (name + ".lab.txt"))}
            for name in (first_name, second_name)]
    if sorted(labs[0]) != sorted(labs[1]) or len(labs[0]) != 50:
        return problems + ["the Lab files hold %d and %d patches" % (len(labs[0]), len(labs[1]))], True
    differences = [labs[1][patch] - labs[0][patch] for patch in labs[0]]
    if not all(abs(d - LIGHTER) < LIGHTER / 3 for d in differences):
        problems.append("second sheet minus first, L* per patch: %s" % ["%.1f" % d for d in differences])
    if not problems:
        print("stored %s and %s, %d files each" % (first_name, second_name, len(sets[first_name])))
    return problems, True


def main():
    program, simulator = sys.argv[1:3]
    with xvfb.own_display(bench.SCREEN) as display:
        os.environ["DISPLAY"] = display
        with simulator_process.running(simulator) as ports:
            for attempt in range(ROUNDS):
                with tempfile.TemporaryDirectory() as home:
                    problems, conclusive = one_round(program, ports, home)
                if conclusive:
                    break
                print("round %d: %s; again" % (attempt + 1, problems[0]))
    # A round that proved nothing has said why among its problems.
    return bench.verdict(problems, "two runs in one minute stored two whole sets, each of its own sheet")


if __name__ == "__main__":
    sys.exit(main())
