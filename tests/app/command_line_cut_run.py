#!/usr/bin/python3
"""A command-line chart run (the simulator's pvq unit, a one-page chart of 10 x 5 patches found by
auto-positioning) cut by a signal, as a script's time-out or a session's end cuts it:

  cut <signal> <first|middle|last>
      the signal (SIGTERM or SIGINT) lands while the unit carries out the first, a middle or the last
      measuring command of the run (the command is held by the simulator until then; the test waits
      on the simulator's transcript, never on time). The run ends with exit code 1 and exactly the
      line "ERROR<tab>The run was stopped by <signal> before it finished." on its standard output;
      no measurement file is written, and the crash backup is whole (its size and layout as the
      native reader expects). Then the same job runs whole: exit code 0, nothing on the standard
      output, the measurement written; it says where it kept the cut run's lines (a "NOTE" line on
      the standard error and an "Aborted_Measurement_Kept=" line in the measurement log), and that
      file, read back, holds the lines the cut run had measured, as the whole run measured them.
      A run cut before its first line measured nothing: no copy is kept, and nothing is said.
      With <times> (default 1) that many runs are cut alike one after the other, as a script that
      retries meets them: each keeps the one before under a name of its own, none is replaced.
  bracketed_name
      the job is named "C [1]": two runs cut alike, and the names the next kept copy would take are
      laid beforehand; the next two runs measure (exit code 0), the first keeps the cut run's lines
      under a name that was free, and no file that was there is replaced.
  after_end
      the signal lands once the run has written its files and decided its end (while the unit
      carries out the program's closing command): exit code 0, nothing on the standard output, the
      files whole.
  burst
      while the unit carries out a middle measuring command, one SIGTERM and then 2000 more, 0.2 ms
      apart, as a script that keeps sending them, while the program waits on the unit's slow head:
      the run still ends within a minute of the first, with exit code 1 and the one ERROR line.
  stored [<road>]
      SIGTERM as soon as the run's measurement log names the stored file: the run did its work, so
      it ends with 0, nothing on the standard output, and every file of the measurement whole.
  during_save [<road>]
      SIGTERM as soon as the first file of the measurement appears: the save either finishes (0 and
      every file whole, as above) or leaves nothing of itself (1 and the ERROR line).

The road of those two is the chart job's (default), the output-control job's ("control": the shipped
chart of 10 x 10 patches with its tolerance file, its first measurement its reference) or the spot
job's ("spot": ten readings of its command list).

usage: command_line_cut_run.py <Tessora> <simulator> cut SIGTERM|SIGINT first|middle|last [<times>]
       command_line_cut_run.py <Tessora> <simulator> bracketed_name|after_end|burst
       command_line_cut_run.py <Tessora> <simulator> stored|during_save [chart|control|spot]
"""
import collections
import contextlib
import glob
import os
import re
import pathlib
import signal
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path through command_line_run)

# The native measurement file: a 2000-byte header, the target record, then every patch record.
HEADER, TARGET, PATCH = 2000, 20688, 15120
PATCHES_X, PATCHES_Y, PAGES = 32, 36, 44  # offsets in the target record
LAB_L, LAB_A, LAB_B, I_TIME = 48, 72, 80, 5776  # offsets in a patch record
# The chart's measuring command: one per line of the sheet.
MEASURING = "ML"
CREATED_TEXT = 7788  # offset in the target record: when the measurement was created
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December"]
# A job name that a name filter would read as a pattern.
BRACKETED = "C [1]"
HOLD_MS = 600000  # longer than any bound: the command waits for the signal (a STOP ends it)
# The closing command is held long enough for the signal to land, yet the program's close does not
# wait on it for ever if it lands late.
CLOSE_HOLD_MS = 30000
POLL = 0.2  # seconds between looks at an event that is waited for


# A road a command-line run takes: its job's kind as command_line_run lays it, the folder of its
# measurements below the data folder, the pattern of its measurement's files there, and the patches
# its native file holds.
Road = collections.namedtuple("Road", "kind folder files patches")
ROADS = {
    "chart": Road("chart", "Chart/Measurements", "C-*", 50),
    "control": Road("control", "VLT/Measurements", "P_Gloss-*", 100),
    "spot": Road("spot", "Spot/Measurements", "S[.-]*", 10),
}


def transcript(port):
    """The commands the unit received, in order."""
    commands = []
    for line in run.transcript_lines(port):
        fields = line.split("\t")
        if fields[0] == "cmd" and len(fields) > 2:
            commands.append(fields[2][:-2] if fields[2].endswith("\\r") else fields[2])
    return commands


def wait_until(predicate, bound, program=None):
    """Waits for an event within a wide bound; False when it did not come (or the program ended)."""
    deadline = time.monotonic() + bound
    while time.monotonic() < deadline:
        if predicate():
            return True
        if program is not None and program.poll() is not None:
            return predicate()
        time.sleep(POLL)
    return False


def measuring_commands(port):
    return [c for c in transcript(port) if c.startswith(MEASURING)]


def read_native(path):
    """(pages, rows, columns, {(row, column): (L, a, b)} of the measured patches) of a native file,
    read independently of the program; raises when the file is not whole."""
    data = pathlib.Path(path).read_bytes()
    columns, rows = struct.unpack_from("<ii", data, HEADER + PATCHES_X)
    pages = struct.unpack_from("<i", data, HEADER + PAGES)[0]
    if len(data) != HEADER + TARGET + columns * rows * pages * PATCH:
        raise ValueError("%s: %d bytes, not a whole file of %d x %d x %d patches" % (path, len(data), columns, rows, pages))
    measured = {}
    for row in range(rows * pages):
        for column in range(columns):
            at = HEADER + TARGET + (row * columns + column) * PATCH
            if struct.unpack_from("<I", data, at + I_TIME)[0]:
                measured[(row, column)] = tuple(struct.unpack_from("<d", data, at + o)[0] for o in (LAB_L, LAB_A, LAB_B))
    return pages, rows, columns, measured


def start(program, job, ports, env):
    return subprocess.Popen([program, "IP:127.0.0.1:" + ports["tcp"], job], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, errors="replace")


def finish(process, bound):
    """Exit code (or a text saying it did not end), standard output and error."""
    try:
        out, err = process.communicate(timeout=bound)
        return process.returncode, out, err
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        return "none (killed after %d s)" % bound, out, err


def measurement_files(data):
    folder = data / "Chart" / "Measurements"
    return sorted(p.name for p in folder.iterdir() if p.is_file()) if folder.is_dir() else []


def whole_run(program, job, ports, env, data, log, job_name="C"):
    """The job run to its end: its problems, the measured native file and what it said on stderr."""
    process = start(program, job, ports, env)
    code, out, err = finish(process, run.MEASURING_BOUND)
    text = bench.log_text(log)
    problems = run.stored_run_problems("chart", code, text, data, job_name)
    if out.strip():
        problems.append("standard output %r" % out)
    stored = sorted((data / "Chart" / "Measurements").glob(glob.escape(job_name) + "-*.bin"))
    if len(stored) != 1:
        problems.append("native files %s" % measurement_files(data))
    return problems, (stored[0] if stored else None), err, text


def kept_copy(err, log, data, measured, job_name="C"):
    """Where a run says it kept a cut run's lines: its NOTE line on the standard error and its
    measurement log's line must agree, and the copy lies under AbortedMeasurements. A cut run that
    measured no line leaves nothing to keep: no copy, and nothing said. (path, problems)"""
    text = bench.log_text(log)
    notes = [line for line in err.splitlines() if line.startswith("NOTE\t")]
    said = [line.split("=", 1)[1] for line in text.splitlines() if line.startswith("Aborted_Measurement_Kept=")]
    if not measured:
        aside = data / "Chart" / "Measurements" / "AbortedMeasurements"
        copies = sorted(p.name for p in aside.iterdir()) if aside.is_dir() else []
        if notes or said or copies:
            return None, ["a cut run without lines: NOTE lines %s, log lines %s, copies %s" % (notes, said, copies)]
        return None, []
    if len(notes) != 1 or len(said) != 1 or not notes[0].endswith(" " + said[0]):
        return None, ["NOTE lines %s, log lines %s" % (notes, said)]
    kept = pathlib.Path(said[0])
    if kept.parent != aborted_folder(data) or not kept.name.startswith("aborted measurement-%s-" % job_name):
        return kept, ["the cut run's lines were kept in %s" % kept]
    return kept, []


def aborted_folder(data):
    return data / "Chart" / "Measurements" / "AbortedMeasurements"


def one_cut(program, job, ports, env, data, signal_name, k):
    """A run cut by the signal while the unit carries out its k-th measuring command: the problems,
    the patches its backup holds and what it said on the standard error."""
    control = int(ports["control"])
    run.control(control, "clear")
    assert run.control(control, "hold %s %d %d" % (MEASURING, HOLD_MS, k - 1)) == "ok"
    process = start(program, job, ports, env)
    if not wait_until(lambda: len(measuring_commands(control)) >= k, run.MEASURING_BOUND, process):
        code, out, err = finish(process, 60)
        return ["the run never sent measuring command %d (%s; exit %s, out %r)" % (k, transcript(control), code, out)], {}, err
    process.send_signal(getattr(signal, signal_name))
    code, out, err = finish(process, run.ENDING_BOUND)
    problems = []
    if code != 1:
        problems.append("exit code %s, not 1" % code)
    wanted = "ERROR\tThe run was stopped by %s before it finished.\n" % signal_name
    if out != wanted:
        problems.append("standard output %r, not %r" % (out, wanted))
    # Nothing that looks like a measurement: only the crash backup, and that one whole.
    files = measurement_files(data)
    if files != ["currentMeasurement.bin"]:
        problems.append("the run left %s" % files)
    try:
        measured = read_native(data / "Chart" / "Measurements" / "currentMeasurement.bin")[3]
    except (OSError, ValueError, struct.error) as error:
        return problems + ["the backup is not whole: %s" % error], {}, err
    if len(measured) != (k - 1) * 10:
        problems.append("the backup holds %d measured patches, not the %d of %d lines" % (len(measured), (k - 1) * 10, k - 1))
    if len(measuring_commands(control)) != k:
        problems.append("the unit measured on after the signal: %s" % measuring_commands(control))
    run.control(control, "clear")
    return problems, measured, err


def cut_problems(program, job, ports, env, data, log, signal_name, which, times):
    """`times` runs cut alike, one after the other (within a minute or so), then a whole run: each run
    after a cut one keeps that one's lines under a name of their own and says where."""
    # The sheet's rows: the unit measures each with one "ML=" command.
    lines = 5
    k = {"first": 1, "middle": (lines + 1) // 2, "last": lines}[which]
    problems, kept = [], []
    measured_before = None
    for i in range(times):
        cut, measured, err = one_cut(program, job, ports, env, data, signal_name, k)
        problems += ["cut run %d: %s" % (i + 1, p) for p in cut]
        if measured_before is not None:
            copy, said = kept_copy(err, log, data, measured_before)
            problems += ["cut run %d: %s" % (i + 1, p) for p in said]
            if copy is not None:
                kept.append((copy, measured_before))
        measured_before = measured
    if problems:
        return problems

    problems_whole, stored, err, _ = whole_run(program, job, ports, env, data, log)
    problems += ["whole run: " + p for p in problems_whole]
    copy, said = kept_copy(err, log, data, measured_before)
    problems += ["whole run: " + p for p in said]
    if copy is not None:
        kept.append((copy, measured_before))
    if len({path for path, _ in kept}) != len(kept):
        problems.append("one copy replaced another: %s" % [str(path) for path, _ in kept])
    try:
        measured_whole = read_native(stored)[3] if stored else {}
        for path, measured in kept:
            measured_kept = read_native(path)[3] if path else {}
            if measured_kept != measured:
                problems.append("%s holds %d patches, the cut run's backup %d" % (path, len(measured_kept), len(measured)))
            for place, lab in measured_kept.items():
                again = measured_whole.get(place)
                if again is None or max(abs(x - y) for x, y in zip(lab, again)) > 1.0:
                    problems.append("%s: patch %s reads %s, the whole run %s" % (path.name, place, lab, again))
    except (OSError, ValueError, struct.error) as error:
        problems.append("reading back: %s" % error)
    return problems


def created_minute(path):
    """The minute a native file says its measurement was created, as YYYYMMDDhhmm (its Created_Text
    reads like "December 17, 2026  19:47")."""
    raw = pathlib.Path(path).read_bytes()[HEADER + CREATED_TEXT:HEADER + CREATED_TEXT + 100]
    text = raw.split(b"\0", 1)[0].decode("latin-1")
    found = re.match(r"\s*([A-Za-z]+)\s+(\d{1,2}),\s*(\d{4})\s+(\d{1,2}):(\d{2})", text)
    if not found:
        raise ValueError("%s: no creation time in %r" % (path, text))
    month = MONTHS.index(found.group(1)) + 1
    return "%s%02d%02d%02d%s" % (found.group(3), month, int(found.group(2)), int(found.group(4)), found.group(5))


def bracketed_name_problems(program, job, ports, env, data, log):
    """A job named with brackets, as "C [1]", cut twice; the names its next kept copy would take
    ("aborted measurement-C [1]-<minute>" and its "-1") are taken already. The next two runs measure
    (exit 0): the first keeps the cut run's lines under a free name, and no file that was there is
    replaced."""
    control = int(ports["control"])
    k = 3  # a middle line of the five
    problems = []
    for i in range(2):
        cut, measured, err = one_cut(program, job, ports, env, data, "SIGTERM", k)
        problems += ["cut run %d: %s" % (i + 1, p) for p in cut]
        if i == 1:
            problems += ["cut run 2: %s" % p for p in kept_copy(err, log, data, True, BRACKETED)[1]]
    if problems:
        return problems
    backup = data / "Chart" / "Measurements" / "currentMeasurement.bin"
    base = "aborted measurement-%s-%s" % (BRACKETED, created_minute(backup))
    laid = {}
    for name in (base + ".bin", base + "-1.bin"):
        path = aborted_folder(data) / name
        if not path.exists():
            path.write_bytes(b"a copy kept before")
        laid[path] = path.read_bytes()

    problems_whole, _, err, _ = whole_run(program, job, ports, env, data, log, BRACKETED)
    problems += ["run 3: " + p for p in problems_whole]
    copy, said = kept_copy(err, log, data, True, BRACKETED)
    problems += ["run 3: " + p for p in said]
    if copy in laid:
        problems.append("run 3 kept the cut run's lines in %s, which was there" % copy)
    elif copy is not None:
        try:
            if read_native(copy)[3] != measured:
                problems.append("run 3's copy %s does not hold the cut run's lines" % copy)
        except (OSError, ValueError, struct.error) as error:
            problems.append("run 3's copy %s: %s" % (copy, error))
    for path, content in laid.items():
        if not path.exists() or path.read_bytes() != content:
            problems.append("%s was replaced" % path.name)

    native_before = len(list((data / "Chart" / "Measurements").glob(glob.escape(BRACKETED) + "-*.bin")))
    code, out, err = finish(start(program, job, ports, env), run.MEASURING_BOUND)
    if code != 0 or out.strip():
        problems.append("run 4: exit code %s, standard output %r" % (code, out))
    native_after = len(list((data / "Chart" / "Measurements").glob(glob.escape(BRACKETED) + "-*.bin")))
    if native_after != native_before + 1:
        problems.append("run 4: %d native files after it, %d before" % (native_after, native_before))
    run.control(control, "clear")
    return problems


def after_end_problems(program, job, ports, env, data, log):
    control = int(ports["control"])
    process = start(program, job, ports, env)
    # The run's end: the measurement saved, the wizard back on its first page, then its end decided
    # and the main loop left (the message log's exit-code line); the program then closes the
    # instrument, raising the head ("U"), which the unit holds until the signal has landed.
    back_home = lambda: "Wizard_Step=Jobs List" in bench.log_text(log)
    if not wait_until(back_home, run.MEASURING_BOUND, process):
        code, out, err = finish(process, 60)
        return ["the run never came back to its first page (exit %s, out %r)" % (code, out)]
    ups = transcript(control).count("U")
    assert run.control(control, "hold U %d 0" % CLOSE_HOLD_MS) == "ok"
    problems = []
    ended = lambda: "Tessora application exit code: " in bench.message_log(data)
    if wait_until(lambda: transcript(control).count("U") > ups and ended(), run.ENDING_BOUND, process):
        process.send_signal(signal.SIGTERM)
    else:
        problems.append("the signal found no program closing (transcript %s, message log %r)"
                        % (transcript(control)[-5:], bench.message_log(data)[-300:]))
    code, out, err = finish(process, run.ENDING_BOUND)
    text = bench.log_text(log)
    problems += run.stored_run_problems("chart", code, text, data)
    if out.strip():
        problems.append("standard output %r" % out)
    stored = sorted((data / "Chart" / "Measurements").glob("C-*.bin"))
    try:
        if len(stored) != 1 or len(read_native(stored[0])[3]) != 50:
            problems.append("native files %s" % measurement_files(data))
    except (OSError, ValueError, struct.error) as error:
        problems.append("the native file is not whole: %s" % error)
    return problems


BURST = 2000  # signals after the first: more than a socket buffer holds of one-byte writes, however many merge
BURST_GAP = 0.0002  # seconds between two of them
BURST_BOUND = 60  # seconds from the first signal to the program's end
BURST_HOLD_MS = 8000  # long enough for the whole burst to land on a program that still lives
QUICK_POLL = 0.005  # seconds between looks when the signal must land at once


def burst_problems(program, job, ports, env):
    """A middle measuring command held, one SIGTERM and a burst after it: the run ends in time with 1."""
    control = int(ports["control"])
    k = 3
    assert run.control(control, "hold %s %d %d" % (MEASURING, HOLD_MS, k - 1)) == "ok"
    process = start(program, job, ports, env)
    if not wait_until(lambda: len(measuring_commands(control)) >= k, run.MEASURING_BOUND, process):
        code, out, _ = finish(process, 60)
        return ["the run never sent measuring command %d (exit %s, out %r)" % (k, code, out)]
    # The unit's next head command (the cancel's, or the program's close) is held for a while: the
    # program lives on through the whole burst, as one that waits on a slow unit does.
    assert run.control(control, "hold U %d 0" % BURST_HOLD_MS) == "ok"
    first = time.monotonic()
    for _ in range(BURST + 1):
        try:
            os.kill(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            break
        pause_until = time.perf_counter() + BURST_GAP
        while time.perf_counter() < pause_until:
            pass
    code, out, _ = finish(process, max(1.0, BURST_BOUND - (time.monotonic() - first)))
    problems = []
    if code != 1:
        problems.append("exit code %s, not 1 within %d s of the first signal" % (code, BURST_BOUND))
    if out != "ERROR\tThe run was stopped by SIGTERM before it finished.\n":
        problems.append("standard output %r, not the one ERROR line" % out)
    return problems


def whole_file_problems(path, patches):
    """A stored file read back by its own kind: a native file with every patch measured, an XML
    document, a PDF to its end, a text file to the end of its last line."""
    text = path.read_bytes()
    if path.suffix == ".bin":
        try:
            if len(read_native(path)[3]) != patches:
                return ["%s holds no whole measurement" % path.name]
        except (OSError, ValueError, struct.error) as error:
            return ["the native file is not whole: %s" % error]
    elif path.suffix in (".cxf", ".mxf", ".xml"):
        try:
            ElementTree.fromstring(text)
        except ElementTree.ParseError as error:
            return ["%s is no whole XML file: %s" % (path.name, error)]
    elif path.suffix == ".pdf":
        if not text.startswith(b"%PDF") or b"%%EOF" not in text[-1024:]:
            return ["%s is no whole PDF file (%d bytes)" % (path.name, len(text))]
    elif not text.strip() or not text.endswith(b"\n"):
        return ["%s ends in the middle of a line (%d bytes)" % (path.name, len(text))]
    return []


# The files a stored measurement of each road holds at least, by what follows its name: the native
# file and the exports its job asks for (the output-control job's report may still be unwritten when
# a signal ends its run).
STORED_KINDS = {
    "chart": ["bin", "cxf", "den.txt", "lab.txt", "spd.txt", "xyz.txt"],
    "control": ["bin", "cxf", "lab.txt"],
    "spot": ["lab.txt"],
}


def stored_files_problems(data, road=ROADS["chart"]):
    """Every file of the one stored measurement whole, each read back by its own kind."""
    folder = data / road.folder
    files = sorted(p for p in folder.glob(road.files) if p.is_file())
    bins = [p for p in files if p.suffix == ".bin"]
    if road.kind != "spot" and len(bins) != 1:
        return ["native files %s" % sorted(p.name for p in folder.iterdir())]
    problems = []
    for path in files:
        problems += whole_file_problems(path, road.patches)
    kinds = {p.name.split(".", 1)[1] for p in files if "." in p.name}
    wanted = STORED_KINDS[road.kind]
    if (road.kind == "chart" and sorted(kinds) != wanted) or not set(wanted) <= kinds:
        problems.append("the stored files are %s" % [p.name for p in files])
    return problems


def signal_at_save_problems(program, job, ports, env, data, log, mode, road=ROADS["chart"]):
    """SIGTERM at the first sign of the save (`during_save`) or once the log names the stored file."""
    process = start(program, job, ports, env)
    folder = data / road.folder
    log_text = lambda: bench.log_text(log)
    if mode == "stored":
        landed = lambda: "Output_File_Name=" in log_text()
    else:
        landed = lambda: folder.is_dir() and any(folder.glob(road.files))
    deadline = time.monotonic() + run.MEASURING_BOUND
    while not landed() and process.poll() is None and time.monotonic() < deadline:
        time.sleep(QUICK_POLL)
    if not landed():
        code, out, _ = finish(process, 60)
        return ["the run stored nothing to signal on (exit %s, out %r)" % (code, out)]
    process.send_signal(signal.SIGTERM)
    code, out, _ = finish(process, run.ENDING_BOUND)
    if mode == "during_save" and code == 1:
        # The save left nothing of itself, and the run says what stopped it.
        problems = [] if out == "ERROR\tThe run was stopped by SIGTERM before it finished.\n" else ["standard output %r" % out]
        left = [p.name for p in folder.glob(road.files)]
        return problems + (["the stopped save left %s" % left] if left else [])
    problems = run.stored_run_problems(road.kind, code, log_text(), data)
    if out:
        problems.append("standard output %r" % out)
    if "Measurement=OK" not in log_text():
        problems.append("the log does not say the measurement was stored")
    return problems + stored_files_problems(data, road)


@contextlib.contextmanager
def road_job(simulator, road=ROADS["chart"], job_name="C"):
    """The road's job (a chart job named job_name) laid in a home of its own, a display and the
    simulator running: (job, ports, env, data folder, measurement log)."""
    with bench.bench(simulator) as place:
        job = run.lay_job(road.kind, place.home, place.data, place.control)
        if job_name != "C":
            text = pathlib.Path(job).read_text().replace("<JobName>C</JobName>", "<JobName>%s</JobName>" % job_name)
            os.remove(job)
            job = os.path.join(place.home, job_name + ".xml")
            pathlib.Path(job).write_text(text)
        yield job, place.ports, place.env, place.data, place.log


def main():
    program, simulator, mode = sys.argv[1:4]
    road = ROADS[sys.argv[4] if mode in ("stored", "during_save") and len(sys.argv) > 4 else "chart"]
    with road_job(simulator, road, BRACKETED if mode == "bracketed_name" else "C") as (job, ports, env, data, log):
        if mode == "cut":
            times = int(sys.argv[6]) if len(sys.argv) > 6 else 1
            problems = cut_problems(program, job, ports, env, data, log, sys.argv[4], sys.argv[5], times)
        elif mode == "bracketed_name":
            problems = bracketed_name_problems(program, job, ports, env, data, log)
        elif mode == "burst":
            problems = burst_problems(program, job, ports, env)
        elif mode in ("stored", "during_save"):
            problems = signal_at_save_problems(program, job, ports, env, data, log, mode, road)
        else:
            problems = after_end_problems(program, job, ports, env, data, log)
        return bench.verdict(problems, "the %s run ended as it should" % " ".join(sys.argv[3:]),
                             lambda: "measurement log:\n" + bench.log_text(log))


if __name__ == "__main__":
    sys.exit(main())
