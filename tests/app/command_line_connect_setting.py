#!/usr/bin/python3
"""A command-line run connects to the unit it was given whatever the settings say: with the window's
"connect on start-up" box unticked ("Connect_on_startup=false" in the settings file) a run still connects,
and ends by itself in every case.

  chart_live  a chart job of 10 x 5 patches against the simulator's pvq unit: measured, exit code 0
  spot_live   a spot job of three readings: measured, exit code 0
  chart_gone  the chart job given an address where no unit answers: one ERROR line naming the job and that
              the instrument cannot be found, exit code 1, within a bound that a run waiting for nobody keeps
  spot_gone   the spot job alike

usage: command_line_connect_setting.py <Tessora> <simulator> chart_live|spot_live|chart_gone|spot_gone
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import command_line_unattended as unattended  # noqa: E402

# A run that finds no unit gives up after the library's connection time-out; this leaves a loaded
# machine room, and a run that waits for nobody never comes near it.
GONE_BOUND = 180

SPOT_JOB = run.SPOT_JOB.replace("OUTPUT", "").replace("M\nM\nM\nM\nM\nM\nM\nM\nM\nM\n", "M\nM\nM\n")


def main():
    program, simulator, mode = sys.argv[1:4]
    kind, unit = mode.split("_")
    problems = []
    with bench.bench(simulator) as place:
        place.data.mkdir(parents=True)
        (place.data / "Quenvari Tessora.ini").write_text("[General]\nConnect_on_startup=false\n")
        job = pathlib.Path(place.home, ("C" if kind == "chart" else "S") + ".xml")
        job.write_text(run.CHART_JOB if kind == "chart" else SPOT_JOB)
        if kind == "chart":
            assert run.control(place.control, "chart 3000 500 1000 500 1000 1500 10 5 1") == "ok"
        port = place.ports["tcp"] if unit == "live" else str(unattended.free_port())
        started = time.monotonic()
        code, printed = run.run_program(program, ["IP:127.0.0.1:" + port, str(job)], place.env,
                                        run.MEASURING_BOUND if unit == "live" else GONE_BOUND)
        took = time.monotonic() - started
        if unit == "live":
            if code != 0 or printed.strip():
                problems.append("exit code %s, standard output %r" % (code, printed))
            measurements = place.data / ("Chart" if kind == "chart" else "Spot") / "Measurements"
            labs = sorted(measurements.glob("*.lab.txt")) if measurements.is_dir() else []
            rows = run.lab_rows(labs[0]) if labs else []
            wanted = 50 if kind == "chart" else 3
            if len(rows) != wanted:
                problems.append("measured %d patches, not %d: %s" % (len(rows), wanted, [p.name for p in labs]))
        else:
            problems += bench.one_error_line(code, printed, [str(job), "Unable to find the instrument"])
            print("the run without a unit ended after %.1f s" % took)
    return bench.verdict(problems, "the %s run with Connect_on_startup=false ended as it should" % mode,
                         lambda: "measurement log:\n" + bench.log_text(place.log))


if __name__ == "__main__":
    sys.exit(main())
