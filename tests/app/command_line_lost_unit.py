#!/usr/bin/python3
"""Command-line runs whose unit goes away or hangs up while it measures, against the simulator's pvq unit:

  chart_gone    a one-page chart of 10 x 5 patches found by auto-positioning; right after answering the
                third measuring command the unit goes away (switched off: the link closes, every later
                connection is reset): the run ends within 240 s of the loss with exit code 1 and one
                ERROR line naming the job and the lost connection; no measurement is stored
  chart_hangup  the same, the unit hanging up the link once after the third measuring command and serving
                the next connection as ever: the device library does not reconnect by itself, so the run
                ends as above, within 600 s of the loss
  chart_gone_connecting|positioning|calibrating
                the unit goes away before any line is measured: right behind its answer to the first
                serial-number query while the program connects to it, to the auto-positioning, or to
                the white reading of the calibration before the first line; the run ends as chart_gone
  chart_hangup_connecting
                the unit hangs up the link once right behind its first serial-number answer while the
                program connects to it: the run ends by itself within chart_hangup's bound, with exit
                code 0 and every patch stored if the program connects again, else as chart_hangup
  chart_stall   the chart job's unit stops answering for 90 s right after the third measuring command (the
                commands it is told meanwhile are lost), then goes on: the run ends by itself with exit code
                0, nothing on its standard output and the measurement stored whole, its log saying so; or,
                having stored nothing, with exit code 1 and one ERROR line naming the job. A stored
                measurement is never told as a failure.
  chart_stall_positioning
                the same stall right behind the head's second lowering, as the program finds the chart: the
                aperture's commands fail and then go through, the chart is found and measured, and the run
                ends with exit code 0 and the measurement whole, whenever the link is checked
  spot_gone     a spot job of 30 readings whose unit goes away after the 20th: exit code 1 and one ERROR
                line naming the job, the lost connection and the file the 20 readings are stored in; the
                measurement's Lab file holds those 20 readings, every CxF file of it 20 objects
  spot_hangup   the same with the unit hanging up once after the 5th reading: 5 readings stored

Every wait is on an event (the simulator's transcript, the program's end), within bounds wide enough
for a loaded machine.

usage: command_line_lost_unit.py <Tessora> <simulator> chart_gone|chart_hangup|chart_stall|chart_stall_positioning|spot_gone|spot_hangup
       command_line_lost_unit.py <Tessora> <simulator> chart_gone_connecting|chart_gone_positioning|chart_gone_calibrating
"""
import pathlib
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_cut_run as cut  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path through command_line_run)

LOST = "the connection to the instrument was lost"
# Seconds from the unit's loss to the run's end: the library gives up within seconds, the run ends
# within a minute of that; the rest is room for a loaded machine.
END_BOUND = {"gone": 240, "hangup": 600}
SPOT_READINGS = 30
# After which measuring command (a command that reads a sample) the unit goes, by mode.
LEAVES_AFTER = {"chart_gone": 3, "chart_hangup": 3, "spot_gone": 20, "spot_hangup": 5}
# How long the stalled unit stands still, and behind which command: the third measuring command, or
# the second "D" (the head lowered to find the chart). The program's clock runs in real time: the
# bound on the run's end allows for the library's time-outs on top of the stall.
STALL_MS = 90000
STALLS_AFTER = {"chart_stall": "3", "chart_stall_positioning": "2 D"}
# Behind which command the unit goes before it measures, by the step the program is in.
GONE_AT = {"connecting": "GSN", "positioning": "AP", "calibrating": "M0"}


def loss_seen(port):
    """The simulator's record of the link's end, "gone" or "hangup"; None before it."""
    for line in runs.transcript_lines(port):
        kind = line.split("\t")[0]
        if kind in ("gone", "hangup"):
            return kind
    return None


def lost_run(program, job, ports, env, kind, leaves_after=None):
    """Runs the job until the unit has left and the program has ended, the unit told first to leave
    after that many measuring commands when `leaves_after` is given: (exit code or a text saying it did
    not end, standard output, seconds from the loss to the end, problems)."""
    control = int(ports["control"])
    if leaves_after is not None:
        verb = "goneafter" if kind == "gone" else "hangupafter"
        assert runs.control(control, "%s %d" % (verb, leaves_after)) == "ok"
    process = cut.start(program, job, ports, env)
    if not cut.wait_until(lambda: loss_seen(control) is not None, runs.MEASURING_BOUND, process):
        code, out, err = cut.finish(process, 1)
        return code, out, None, ["the unit never left (exit code %s); standard error %r" % (code, err[-2000:])]
    lost_at = time.monotonic()
    code, out, _ = cut.finish(process, END_BOUND[kind])
    after = time.monotonic() - lost_at
    print("ended with exit code %s %.1f s after the unit left" % (code, after), flush=True)
    return code, out, after, []


def line_problems(code, out, job, wanted):
    """Exit code 1 and exactly one line on the standard output, an ERROR line naming the job and every
    text wanted."""
    return bench.one_error_line(code, out, [job] + wanted)


def chart_problems(program, simulator, kind, step):
    with cut.road_job(simulator) as (job, ports, env, data, log):
        control = int(ports["control"])
        if step:
            verb = "goneat" if kind == "gone" else "hangupon"
            assert runs.control(control, "%s %s" % (verb, GONE_AT[step])) == "ok"
        leaves_after = None if step else LEAVES_AFTER["chart_" + kind]
        code, out, _, problems = lost_run(program, job, ports, env, kind, leaves_after)
        if problems:
            return problems
        if step and kind == "hangup" and code == 0:
            # Connected again and measured on: a run like any other, its measurement whole.
            return (runs.stored_run_problems("chart", code, bench.log_text(log), data)
                    + cut.stored_files_problems(data)
                    + ([] if out == "" else ["standard output %r after a stored run" % out]))
        problems = line_problems(code, out, job, [LOST])
        measured = cut.measuring_commands(control)
        if len(measured) != (0 if step else LEAVES_AFTER["chart_" + kind]):
            problems.append("the unit carried out %d measuring commands" % len(measured))
        stored = sorted((data / "Chart" / "Measurements").glob("C-*.lab.txt"))
        if stored:
            problems.append("a measurement was stored: %s" % [p.name for p in stored])
        return problems


def stall_problems(program, simulator, mode):
    with cut.road_job(simulator) as (job, ports, env, data, log):
        control = int(ports["control"])
        count, start = (STALLS_AFTER[mode].split() + [""])[:2]
        assert runs.control(control, "stallafter %s %d %s" % (count, STALL_MS, start)) == "ok"
        code, out, err = cut.finish(cut.start(program, job, ports, env), runs.MEASURING_BOUND + STALL_MS // 1000)
        print("ended with exit code %s" % code, flush=True)
        events = [line.split("\t")[0] for line in runs.transcript_lines(control)]
        if "stall" not in events:
            return ["the unit never stood still (exit code %s); standard error %r" % (code, err[-2000:])]
        measured = cut.measuring_commands(control)
        stored = sorted((data / "Chart" / "Measurements").glob("C-*.bin"))
        problems = [] if "stalled" in events else ["nothing reached the unit while it stood still"]
        if code == 0:
            problems += runs.stored_run_problems("chart", code, bench.log_text(log), data) + cut.stored_files_problems(data)
            if "Measurement=OK" not in bench.log_text(log):
                problems.append("the measurement log does not say the measurement was stored")
            if out:
                problems.append("standard output %r after a stored run" % out)
            if len(measured) != 5:
                problems.append("stored after %d measuring commands, not the chart's 5 lines" % len(measured))
            return problems
        if mode == "chart_stall_positioning":
            return problems + ["the chart was not measured on: exit code %s, %r" % (code, out)]
        # Not stored: its line names the job, and nothing passes for a measurement.
        if stored:
            problems.append("the stored measurement %s was told as a failure: exit code %s, %r"
                            % ([p.name for p in stored], code, out))
        return problems + line_problems(code, out, job, [])


def objects_in(cxf):
    return sum(1 for element in ElementTree.parse(cxf).iter() if element.tag.endswith("}Object"))


def spot_problems(program, simulator, kind, mode):
    taken = LEAVES_AFTER[mode]
    with bench.bench(simulator) as place:
        home, data, ports, env = place.home, place.data, place.ports, place.env
        job = str(pathlib.Path(home, "S.xml"))
        pathlib.Path(job).write_text(runs.SPOT_JOB.replace("M\n" * 10, "M\n" * SPOT_READINGS).replace("OUTPUT", ""))
        code, out, _, problems = lost_run(program, job, ports, env, kind, taken)
        if problems:
            return problems
        measurements = data / "Spot" / "Measurements"
        lab = measurements / "S.lab.txt"
        problems = line_problems(code, out, job, [LOST, "%d readings" % taken, str(measurements / "S.")])
        if not lab.exists():
            return problems + ["no Lab file; the folder holds %s"
                               % (sorted(p.name for p in measurements.iterdir()) if measurements.is_dir() else "nothing")]
        rows = runs.lab_rows(lab)
        if len(rows) != taken:
            problems.append("%d readings in the Lab file, not %d" % (len(rows), taken))
        cxfs = sorted(measurements.glob("*.cxf"))
        if not cxfs:
            problems.append("no CxF file")
        for cxf in cxfs:
            if objects_in(cxf) != taken:
                problems.append("%s holds %d objects, not %d" % (cxf.name, objects_in(cxf), taken))
        return problems


def main():
    program, simulator, mode = sys.argv[1:4]
    road, kind, step = (mode.split("_") + [None])[:3]
    if mode.startswith("chart_stall"):
        problems = stall_problems(program, simulator, mode)
    elif road == "chart":
        problems = chart_problems(program, simulator, kind, step)
    else:
        problems = spot_problems(program, simulator, kind, mode)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(main())
