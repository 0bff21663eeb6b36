#!/usr/bin/python3
"""Command-line runs whose job cannot be measured as it stands, against the simulator's pvq unit; the
run answers its boxes itself, nobody at the screen:

  unsized   a chart job without a target size, ten runs: the chart page's refusal "Please enter a
            valid target size x." ends the program with exit code 1 and one ERROR line that names the
            job file and the cause; nothing measured
  files     an output-control job given a measurement file that cannot be judged, one run per case:
            a path too long for the job's output name, an empty file, a picture, a text file and a
            CxF without Lab values: exit code 1 and one ERROR line naming the file and what is wrong
            with it; nothing measured

Every wait is on an event, within bounds wide enough for a loaded machine.

usage: command_line_refused_job.py <Tessora> <simulator> unsized|files
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)

END_BOUND = 60  # seconds from a box's answer to the program's end (for runs that still show one)
RUNS = 10

UNSIZED_JOB = runs.CHART_JOB.replace("Target_Size_X=100\n", "").replace("Target_Size_Y=50\n", "")

# A CxF document that holds its patch but no colour of it.
CXF_WITHOUT_LAB = """<?xml version="1.0" encoding="UTF-8"?>
<cc:CxF xmlns:cc="http://colorexchangeformat.com/CxF3-core">
 <cc:Resources>
  <cc:ObjectCollection>
   <cc:Object ObjectType="Target" Name="A1" Id="1"/>
  </cc:ObjectCollection>
 </cc:Resources>
</cc:CxF>
"""

PNG_START = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489")


def box_with(app, text):
    """The showing box whose labels hold `text`, with its OK button: (box, button), else None."""
    from gi.repository import Atspi
    app.clear_cache()
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None or not window.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        if not any(text in label for label in bus.labels(window)):
            continue
        ok = [node for name, _, _, node in bus.controls(window) if name.replace("&", "") == "OK"]
        if ok:
            return window, ok[0]
    return None


def run(tessora, ports, home, arguments, wanted):
    """One run, nobody answering anything: its end within the bound of a run, with exit code 1 and one
    ERROR line holding every text of wanted. Its problems."""
    code, printed = runs.run_program(tessora, ["IP:127.0.0.1:" + ports["tcp"]] + arguments, bench.run_env(home),
                                     runs.ENDING_BOUND)
    return bench.one_error_line(code, printed, wanted, alone=False)


def unmeasured(ports, taken, what):
    now = len(runs.readings(int(ports["control"])))
    return ["%s: the unit measured" % what] if now != taken else []


def unsized_runs(tessora, ports, home):
    job = pathlib.Path(home, "Unsized chart.xml")
    job.write_text(UNSIZED_JOB)
    problems = []
    for i in range(1, RUNS + 1):
        taken = len(runs.readings(int(ports["control"])))
        found = run(tessora, ports, home, [str(job)], [str(job), "target size x"])
        problems += ["run %d: %s" % (i, p) for p in found + unmeasured(ports, taken, "the unsized job")]
    return problems


def file_cases(home):
    """(what, the measurement file, texts its ERROR line must hold)."""
    given = pathlib.Path(home, "given")
    deep = given.joinpath(*["d" * 200] * 3)
    deep.mkdir(parents=True)
    long_path = deep / "long.cxf"
    long_path.write_text(CXF_WITHOUT_LAB)
    empty, picture, text, unlabbed = (given / name for name in ("empty.cxf", "picture.cxf", "plain.txt", "nolab.cxf"))
    empty.write_bytes(b"")
    picture.write_bytes(PNG_START + bytes(200))
    text.write_text("CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n")
    unlabbed.write_text(CXF_WITHOUT_LAB)
    return [("a path too long for the output name", long_path, [str(long_path), "too long"]),
            ("an empty file", empty, [str(empty), "is empty"]),
            ("a picture", picture, [str(picture), "not a CxF document"]),
            ("a text file", text, [str(text), "No CxF file"]),
            ("a CxF without Lab values", unlabbed, [str(unlabbed), "no Lab values"])]


def file_runs(tessora, ports, home):
    data = bench.data_folder(home)
    job = runs.lay_job("given_measurement", home, data, int(ports["control"]))
    problems = []
    for what, path, wanted in file_cases(home):
        taken = len(runs.readings(int(ports["control"])))
        found = run(tessora, ports, home, [job, str(path)], wanted)
        problems += ["%s: %s" % (what, p) for p in found + unmeasured(ports, taken, what)]
        reports = [p.name for p in path.parent.iterdir() if p.suffix in (".pdf", ".xml")]
        if reports:
            problems.append("%s: reports written: %s" % (what, reports))
    return problems


def inner(tessora, simulator, mode):
    import gi
    gi.require_version("Atspi", "2.0")
    bus.patient()
    with bench.bench(simulator, own_display=False) as place:
        problems = (unsized_runs if mode == "unsized" else file_runs)(tessora, place.ports, place.home)
    return bench.verdict(problems, "every %s run ended with 1 and its ERROR line" % mode)


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner, arguments=3))
