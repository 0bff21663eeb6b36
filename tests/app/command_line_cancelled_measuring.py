#!/usr/bin/python3
"""Command-line chart runs (the simulator's pvq unit, a one-page chart of 10 x 5 patches found by
auto-positioning) whose measuring is cancelled by something other than the unit:

  pressed    a person at the screen presses the measuring page's Cancel while the unit carries out the
             second line's measuring command (held by the simulator until then): exit code 1 and one
             ERROR line naming the job and that the measurement was cancelled; no measurement is
             stored, and the backup holds the first line, as a cancel at the screen keeps it
  disk_full  the disk fills once the backup of the measured lines has been written for the first line:
             exit code 1 and one ERROR line naming the job, the backup that could not be written and
             why ("No space left on device"); no measurement is stored and the unit measures no
             further line

Every wait is on an event (the simulator's transcript, the program's end), within bounds wide enough
for a loaded machine.

usage: command_line_cancelled_measuring.py <Tessora> <simulator> <full-disk library> pressed|disk_full
"""
import os
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import atspi_bus as bus  # noqa: E402
import command_line_cut_run as cut  # noqa: E402
import command_line_lost_unit as lost  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path through command_line_run)

LINES = 5  # the sheet's rows, one measuring command each
PATCHES_PER_LINE = 10
END_BOUND = 240  # seconds from the cause to the program's end
BACKUP = "currentMeasurement.bin"
# Backups of the measured lines written before the disk fills: the one the run starts with, then
# the first line's.
WHOLE_BACKUPS = 2


def ended_problems(code, out, job, wanted, data, control, lines_measured):
    """Exit code 1, one ERROR line naming the job and every text wanted, no measurement stored and the
    unit asked for no line beyond those measured and the one cut."""
    problems = lost.line_problems(code, out, job, wanted)
    files = cut.measurement_files(data)
    if any(name != BACKUP for name in files):
        problems.append("the run left %s" % files)
    commands = cut.measuring_commands(control)
    if len(commands) > lines_measured + 1:
        problems.append("the unit measured %d lines" % len(commands))
    return problems


def backup_problems(data, lines_measured):
    """The backup is whole and holds the lines measured."""
    try:
        measured = cut.read_native(data / "Chart" / "Measurements" / BACKUP)[3]
    except (OSError, ValueError, struct.error) as error:
        return ["the backup is not whole: %s" % error]
    if len(measured) != lines_measured * PATCHES_PER_LINE:
        return ["the backup holds %d measured patches, not those of %d lines" % (len(measured), lines_measured)]
    return []


def pressed_problems(program, job, ports, env, data):
    """Cancel pressed over the accessibility bus while the second line's command is held."""
    control = int(ports["control"])
    assert runs.control(control, "hold %s %d 1" % (cut.MEASURING, cut.HOLD_MS)) == "ok"
    env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    process = cut.start(program, job, ports, env)
    try:
        app = bus.until("Tessora on the accessibility bus", lambda: bus.application_of(process.pid))
        if not cut.wait_until(lambda: len(cut.measuring_commands(control)) >= 2, runs.MEASURING_BOUND, process):
            code, out, err = cut.finish(process, 60)
            return ["the run never measured its second line (exit %s, out %r)" % (code, out)]
        bus.act(app, "Cancel", "Press")
    except BaseException:
        process.kill()
        process.communicate()
        raise
    code, out, _ = cut.finish(process, END_BOUND)
    problems = ended_problems(code, out, job, ["the measurement was cancelled"], data, control, 1)
    return problems + backup_problems(data, 1)


def disk_full_problems(program, full_disk, job, ports, env, data):
    """The backup's writes fail with ENOSPC from the second line on."""
    control = int(ports["control"])
    env = dict(env, LD_PRELOAD=full_disk, FULL_DISK_NAME=BACKUP, FULL_DISK_AFTER=str(WHOLE_BACKUPS),
               # The sanitizer's runtime need not come first when the library is preloaded.
               ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])))
    code, out, _ = cut.finish(cut.start(program, job, ports, env), runs.MEASURING_BOUND)
    wanted = ["the backup of the measured lines could not be written", "No space left on device"]
    problems = ended_problems(code, out, job, wanted, data, control, 1)
    if len(cut.measuring_commands(control)) < 2:
        problems.append("the unit measured %d lines, the run ended before the disk filled"
                        % len(cut.measuring_commands(control)))
    return problems + backup_problems(data, 1)


def inner(program, simulator, full_disk, mode):
    import gi
    gi.require_version("Atspi", "2.0")
    bus.patient()
    with cut.road_job(simulator) as (job, ports, env, data, _):
        env = dict(env, DISPLAY=os.environ["DISPLAY"])  # the display whose accessibility bus is read
        if mode == "pressed":
            problems = pressed_problems(program, job, ports, env, data)
        else:
            problems = disk_full_problems(program, full_disk, job, ports, env, data)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(bus.main(__file__, __doc__, inner, arguments=4))
