#!/usr/bin/python3
"""Command-line chart runs whose measuring goes wrong after the pages accepted the job, against the
simulator; the run answers its boxes itself, nobody at the screen. A run never stays on a page that
no worker measures on.

  folder       the measurements folder cannot take files (a plain file stands in its place): no line is
               measured without its backup; exit code 1 and one ERROR line naming the job, the backup
               that could not be written and why ("Not a directory")
  family       a T40 table, whose sheet lies a quarter turned, finds no target on the sheet as laid:
               exit code 1 and one ERROR line naming the job and the warning "Target size not found"
  calibration  the unit never answers the white reading of the calibration before the first line:
               exit code 1 and one ERROR line naming the failed measurement and the timeout the device
               library reported
  unsuitable   a QMX unit (no camera: no one-click run) and a chart made for another instrument family:
               the run is told "This chart was not developed for use with the connected instrument!"
               as a note, goes on, measures, stores the measurement and ends with 0, nothing on the
               standard output
  plain        a QMX unit and the plain 10 x 5 chart: measured, stored and ended with 0 by itself,
               nobody pressing Next after the measurement

Every wait is on an event, within bounds wide enough for a loaded machine; a box a run still showed
would be answered over the AT-SPI bus, and only the end after it held to the 60 s a caller may wait.

usage: command_line_failed_measuring.py <Tessora> <simulator> folder|family|calibration|unsuitable|plain
"""
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
import command_line_refused_job as refused  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path through command_line_run)

END_BOUND = refused.END_BOUND  # seconds from the last box's answer to the program's end
POLL = 0.2

# The shipped 10 x 10 chart as made for the handheld family alone, under a name of its own.
HANDHELD_CHART = "Handheld 100"


def lay_handheld_chart(home, data, control_port):
    """The chart definition and its reference under the program's charts, the sheet as printed on
    the table, and the job that measures it; the job file's path."""
    shipped = runs.SOURCE / "resources" / "charts"
    definition = (shipped / "Targets" / (runs.SHIPPED_CHART + ".xml")).read_text()
    definition = definition.replace("<deviceqmx>1</deviceqmx>", "<devicenox>1</devicenox>")
    definition = definition.replace("<devicepivra>1</devicepivra>\n", "")
    definition = definition.replace(runs.SHIPPED_CHART, HANDHELD_CHART)
    assert "deviceqmx" not in definition and "devicenox" in definition
    (data / "Chart" / "Targets").mkdir(parents=True)
    (data / "Chart" / "References").mkdir(parents=True)
    (data / "Chart" / "Targets" / (HANDHELD_CHART + ".xml")).write_text(definition)
    (data / "Chart" / "References" / (HANDHELD_CHART + ".txt")).write_bytes(
        (shipped / "References" / (runs.SHIPPED_CHART + ".txt")).read_bytes())
    spectra = os.path.join(home, "printed.txt")
    subprocess.run(["/usr/bin/python3", str(shipped / "make_shipped_charts.py"), "--spectra", runs.SHIPPED_CHART,
                    spectra], check=True)
    assert runs.control(control_port, "chart 3000 500 1000 500 1000 2500 10 10 1 " + spectra) == "ok"
    job_text = runs.CHART_JOB.replace("Patches_Y=5\n", "Patches_Y=10\n").replace("Number_of_Patches=50\n", "Number_of_Patches=100\n")
    job_text = job_text.replace("Target_Size_Y=50\n", "Target_Size_Y=100\nReference_File_Name=References/%s.txt\n" % HANDHELD_CHART)
    job = pathlib.Path(home, "C.xml")
    job.write_text(job_text)
    return str(job)


def stored_problems(code, printed, data, patches):
    """Exit code 0, nothing on the standard output, the measurement's Lab file with every patch."""
    problems = [] if code == 0 else ["exit code %s, not 0" % code]
    if printed.strip():
        problems.append("standard output %r" % printed)
    labs = sorted((data / "Chart" / "Measurements").glob("C-*.lab.txt"))
    if len(labs) != 1:
        return problems + ["Lab files: %s" % [p.name for p in labs]]
    rows = runs.lab_rows(labs[0])
    if len(rows) != patches:
        problems.append("%d rows in the Lab file, not %d" % (len(rows), patches))
    return problems


def answered_run(tessora, ports, home, arguments, box_texts, bound, after_answer):
    """Runs the program to its end within `bound` seconds, pressing OK on each box that says one of
    box_texts as it shows (each at most once); with `after_answer`, it ends within that many seconds
    of the last answer. (exit code or None, standard output, texts answered, seconds from the last
    answer to the end or None, problems)."""
    program = subprocess.Popen([tessora, "IP:127.0.0.1:" + ports["tcp"]] + arguments, env=bench.run_env(home),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
    answered, last_answer, problems = [], None, []
    try:
        app = bus.until("Tessora on the accessibility bus", lambda: bus.application_of(program.pid))
        started = time.monotonic()
        while program.poll() is None:
            now = time.monotonic()
            if after_answer and last_answer is not None and now - last_answer > after_answer:
                problems.append("still running %d s after its last box was answered; on show: %s"
                                % (now - last_answer, bus.windows(app)))
                break
            if now - started > bound:
                problems.append("still running %d s after its start; on show: %s" % (now - started, bus.windows(app)))
                break
            for text in box_texts:
                if text in answered:
                    continue
                try:
                    found = refused.box_with(app, text)
                except Exception:  # the program gone, or too busy to answer in time
                    found = None
                if found:
                    actions = found[1].get_action_iface()
                    names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
                    assert actions.do_action(names.index("Press")), names
                    answered.append(text)
                    last_answer = time.monotonic()
            time.sleep(POLL)
    finally:
        if program.poll() is None:
            program.kill()
        printed = program.communicate()[0]
    after = time.monotonic() - last_answer if last_answer is not None and not problems else None
    return program.returncode if not problems else None, printed, answered, after, problems


def chart_job(home, data, control_port, job_text=runs.CHART_JOB):
    """The one-page chart of 10 x 5 patches laid on the table as the job describes it."""
    assert runs.control(control_port, "chart 3000 500 1000 500 1000 1500 10 5 1") == "ok"
    job = pathlib.Path(home, "C.xml")
    job.write_text(job_text)
    return str(job)


def inner(tessora, simulator, mode):
    import gi
    gi.require_version("Atspi", "2.0")
    bus.patient()
    # A unit without the camera's one-click road measures a chart made for another family.
    persona = {"family": "t40", "unsuitable": "qmx", "plain": "qmx"}.get(mode, "qmx-pvq")
    with bench.bench(simulator, persona, own_display=False) as place:
        home, data, ports, control_port = place.home, place.data, place.ports, place.control
        wanted = []
        if mode == "family":
            # The default sheet, its first row along x: the T40 takes it a quarter turned. The
            # operator's key pulls the sheet in.
            job = pathlib.Path(home, "C.xml")
            job.write_text(runs.CHART_JOB)
            job = str(job)
            assert runs.control(control_port, "key 1") == "ok"
            wanted = [job, "Target size not found"]
        elif mode != "unsuitable":
            job = chart_job(home, data, control_port)
        if mode == "folder":
            data.joinpath("Chart").mkdir(parents=True)
            data.joinpath("Chart", "Measurements").write_text("a file where the measurements folder should be")
            wanted = [job, "the backup of the measured lines could not be written", "Not a directory"]
        elif mode == "calibration":
            # The white reading of the calibration before the first line goes unanswered, also when
            # the library asks again.
            assert runs.control(control_port, "silence M0 10") == "ok"
            wanted = [job, "Measurement error.", "Timeout"]
        elif mode == "unsuitable":
            job = lay_handheld_chart(home, data, control_port)
        # A failed run ends soon after its start; the chart that goes on is measured.
        stores = mode in ("unsuitable", "plain")
        if stores:
            bound, after_answer = runs.MEASURING_BOUND, runs.ENDING_BOUND
        else:
            bound, after_answer = runs.ENDING_BOUND, END_BOUND
        code, printed, _, after, problems = answered_run(tessora, ports, home, [job], [], bound, after_answer)
        if not problems:
            if stores:
                problems += stored_problems(code, printed, data, 100 if mode == "unsuitable" else 50)
            else:
                problems += bench.one_error_line(code, printed, wanted, alone=False)
        if after is not None:
            print("ended %.1f s after its box was answered" % after, flush=True)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner, arguments=3))
