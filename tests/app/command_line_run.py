#!/usr/bin/python3
"""A job given on the command line, on a fresh data folder, against the simulator's pvq unit: once the
instrument has connected the run leaves the job list by itself (nobody presses Next), measures, writes
its files and ends with exit code 0.

  spot         ten readings of the job's command list on the uncalibrated unit (calibrated first)
  chart        a one-page chart of 10 x 5 patches found by the unit's auto-positioning
  control      an output-control job with its tolerance file on the shipped chart as printed, found by
               auto-positioning; its first measurement becomes its reference
  untoleranced the same job without a tolerance file: the run ends with exit code 1 and an "ERROR" line
  report_passed  the job judged against the chart's reference under VLT/VLTReferences: the run writes the
               report's PDF and XML beside the measurement and ends with 0; the print passes
  report_failed  the same with the chart printed 15 % darker: the report fails, the run still ends with 0
  unwritable   the spot job whose output lies below a plain file: the save fails and the run ends with
               exit code 1 and an "ERROR" line, waiting on nobody
  chart_unwritable  the chart job with its output below a plain file: the same
  given_measurement  the report_passed job measured once; then the same job given a copy of that run's
               CxF after it: the report's PDF and XML beside the copy and exit code 0; given a copy
               with nan, inf and 1e400 in three patches: exit code 1 and an "ERROR" line naming the
               value that is no number, no report; given a folder or a mistyped path: its box
               (answered), exit code 1 and an "ERROR" line naming it, nothing measured, no report; given
               the first run's own CxF where it lies: exit code 0, every file of that measurement keeps
               its bytes, the report goes under a free name beside it; given a copy in a folder mounted
               read-only: exit code 1 and one "ERROR" line naming the copy, the files of its report not
               written and "Read-only file system", the copy keeping its bytes.
  unusable_tolerances  the control job judged by a set whose limit is empty, given twice or beyond single
               precision, one run each: exit code 1 and one "ERROR" line naming the set and the key, nothing
               measured; then the job judged by the shipped set, that set beside it: measured, exit code 0
  word_reference  the report_passed job whose reference holds a word for its first CMYK value: the
               measurement is stored whole, its report is not, and the run ends with 1 and one "ERROR" line
               naming the measurement kept, the PDF and XML not written, the reference, the row and the field

Each run is waited for until it ends, within bounds wide enough for a loaded machine. The standard error
of every run holds "NOTE" lines only: the simulator's unit has no straylight matrix file of its own (the
built-in one serves it, which is no error), and the report library places the program's chart layout,
which has no placement of its own there, row by row (a note the message log keeps).

usage: command_line_run.py <Tessora> <simulator> spot|chart|control|untoleranced|report_passed|report_failed|unwritable|chart_unwritable|given_measurement|unusable_tolerances|word_reference
"""
import glob
import hashlib
import math
import os
import pathlib
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import command_line_bench as bench  # noqa: E402
import numpy  # noqa: E402
if not hasattr(numpy, "asscalar"):  # colormath 3.0 predates its removal
    numpy.asscalar = lambda a: a.item()
from colormath.color_diff import delta_e_cie2000  # noqa: E402
from colormath.color_objects import LabColor  # noqa: E402
import xml.etree.ElementTree as ET  # noqa: E402

SPOT_JOB = """<Job>
 <Type>eSpotJob</Type>
 <JobName>S</JobName>
 <ZudiruvTarget>Zudiruv_xy_version=4
File_Format=QUENVARI - Horizontal (default)
Patches_X=1
Patches_Y=0
Number_of_Patches=0
Number_of_Pages=1
MR
Illuminant=D50
OUTPUT</ZudiruvTarget>
 <CommandList>DOWN
M
M
M
M
M
M
M
M
M
M
UP
</CommandList>
</Job>
"""

CHART_JOB = """<Job>
 <Type>eChartJob</Type>
 <JobName>C</JobName>
 <ZudiruvTarget>Zudiruv_xy_version=4
Patches_X=10
Patches_Y=5
Number_of_Patches=50
Number_of_Pages=1
Target_Size_X=100
Target_Size_Y=50
Patch_Size_X_mm=10
Patch_Size_Y_mm=10
Use_AutoPositioning=1
MR
Illuminant=D50
</ZudiruvTarget>
</Job>
"""


CONTROL_JOB = """<Job>
 <Type>eVLTJob</Type>
 <JobName>P_Gloss</JobName>
 <VLTPrinter>P</VLTPrinter>
 <VLTMedia>Gloss</VLTMedia>
 <VLTReportTemplate>QUENVARI_VLT</VLTReportTemplate>
 TOLERANCES<ReferenceType>2</ReferenceType>
 <ZudiruvTarget>Zudiruv_xy_version=4
Patches_X=10
Patches_Y=10
Number_of_Patches=100
Number_of_Pages=1
Target_Size_X=100
Target_Size_Y=100
Patch_Size_X_mm=10
Patch_Size_Y_mm=10
Use_AutoPositioning=1
Reference_File_Name=References/Tessora CMYK 100.txt
MR
Illuminant=D50
</ZudiruvTarget>
</Job>
"""


def control(port, line):
    with socket.create_connection(("127.0.0.1", port)) as link:
        stream = link.makefile("rw")
        stream.write(line + "\n")
        stream.flush()
        return stream.readline().strip()


def transcript_lines(port):
    """The simulator's transcript: every command received and reading taken, a line each, in order."""
    with socket.create_connection(("127.0.0.1", port)) as link:
        stream = link.makefile("rw")
        stream.write("transcript\n")
        stream.flush()
        lines = []
        for line in iter(stream.readline, ""):
            if line.strip() == ".":
                break
            lines.append(line.rstrip("\n"))
        return lines


def readings(port):
    """The readings the simulator's unit has taken, from its transcript."""
    return [line.strip() for line in transcript_lines(port) if line.startswith("reading")]


SOURCE = pathlib.Path(__file__).resolve().parents[2]
SHIPPED_CHART = "Tessora CMYK 100"


def lab_rows(path):
    """The data rows of a CGATS Lab file, split into fields."""
    text = path.read_text(errors="replace").split("BEGIN_DATA\n", 1)[-1].split("END_DATA")[0]
    return [line.split() for line in text.splitlines() if line.strip()]


def reference_labs():
    """Lab of the shipped chart as printed, by sample id, from its reference file."""
    path = SOURCE / "resources" / "charts" / "References" / (SHIPPED_CHART + ".txt")
    # SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B
    return {fields[0]: [float(v) for v in fields[6:9]] for fields in lab_rows(path)}


def blocked_folder(data):
    """A plain file where an output's folder should be: nothing can be written below it."""
    blocker = data / "blocker"
    blocker.parent.mkdir(parents=True, exist_ok=True)
    blocker.write_text("a file where the output's folder should be")
    return blocker


def darken(spectra, factor):
    """Every reflectance of a CGATS spectra file times `factor`: the chart printed darker."""
    lines, in_data = [], False
    for line in pathlib.Path(spectra).read_text().splitlines():
        words = line.split("\t")
        if words[0] == "END_DATA":
            in_data = False
        if in_data:
            line = "\t".join([words[0]] + ["%.5f" % (float(w) * factor) for w in words[1:]])
        if words[0] == "BEGIN_DATA":
            in_data = True
        lines.append(line)
    pathlib.Path(spectra).write_text("\n".join(lines) + "\n")


def tolerance(data, key):
    """A threshold of the shipped set T3_wide the run judges by."""
    root = ET.parse(data / "VLT" / "Tolerances" / "T3_wide.xml").getroot()
    return float(root.find(".//" + key).text)


def report_problems(mode, printed, data):
    """The report of a judged print: its PDF and XML beside the measurement, average and maximum as
    recomputed (CIEDE2000) from the measured Lab file and the reference, and a verdict that follows the
    deciding criteria."""
    problems = []
    if printed.strip():
        problems.append("standard output %r" % printed)
    measurements = data / "VLT" / "Measurements"
    labs = sorted(measurements.glob("P_Gloss-*.lab.txt"))
    reports = sorted(measurements.glob("P_Gloss-*.xml"))
    pdfs = sorted(measurements.glob("P_Gloss-*.pdf"))
    if len(labs) != 1 or len(reports) != 1 or len(pdfs) != 1:
        return problems + ["files: %s" % sorted(p.name for p in measurements.iterdir())]
    truth = reference_labs()
    differences = [delta_e_cie2000(LabColor(*truth[f[0]]), LabColor(*[float(v) for v in f[2:5]]))
                   for f in lab_rows(labs[0])]
    average, maximum = sum(differences) / len(differences), max(differences)
    report = ET.parse(reports[0]).getroot()
    shown = {name: float(report.find(name).text) for name in ("AverageTotal", "MaximumTotal")}
    for name, value in (("AverageTotal", average), ("MaximumTotal", maximum)):
        if abs(shown[name] - value) > 0.05:
            problems.append("%s %s, recomputed %.2f" % (name, shown[name], value))
    # The deciding criteria against the set's thresholds: the average and maximum as recomputed, the
    # primaries, paper white and grey balance as the report gives them.
    def criterion(name):
        element = next(e for e in report if e.tag == name and e.get("WithinTolerance") is not None)
        return None if element.text is None else float(element.text)
    deciding = [(average, "averageTotalError"), (maximum, "maximumTotalError"),
                (criterion("Primaries"), "primaryColorsTotalError"), (criterion("Media"), "paperWhiteTotalError"),
                (criterion("AverageGrayscale"), "grayBalanceError")]
    failed = any(value is not None and round(value, 2) >= round(tolerance(data, key), 2) for value, key in deciding)
    verdict = report.find("GlobalPassed").text
    if (verdict == "Not Passed") != failed:
        problems.append("GlobalPassed %s; recomputed average %.2f, maximum %.2f" % (verdict, average, maximum))
    wanted = "Passed" if mode == "report_passed" else "Not Passed"
    if verdict != wanted:
        problems.append("GlobalPassed %s, not %s" % (verdict, wanted))
    text = subprocess.run(["pdftotext", str(pdfs[0]), "-"], capture_output=True, text=True).stdout
    if "%.2f" % shown["AverageTotal"] not in text:
        problems.append("the PDF does not show the average %.2f" % shown["AverageTotal"])
    return problems


# A QUENVARI_VLT set whose maximumTotalError is not one usable number, and what the run must say of it.
UNUSABLE_LIMITS = (("<maximumTotalError></maximumTotalError>", "maximumTotalError is empty"),
                   ("<maximumTotalError>2.00</maximumTotalError>\n  <maximumTotalError>9.00</maximumTotalError>",
                    "maximumTotalError is given twice"),
                   ("<maximumTotalError>1e308</maximumTotalError>", 'maximumTotalError: "1e308" is out of range'))


def unusable_set(limit):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<!DOCTYPE boost_serialization>\n'
            '<boost_serialization signature="serialization::archive" version="7">\n'
            ' <settings class_id="0" tracking_level="0" version="1">\n  <reportType>QUENVARI_VLT</reportType>\n'
            '  <colorDistanceFormula>4</colorDistanceFormula>\n  <averageTotalError>3.00</averageTotalError>\n'
            '  ' + limit + '\n </settings>\n</boost_serialization>\n')


def unusable_tolerance_problems(program, job, ports, env, data, log):
    """One run per unusable limit: refused with the set and the key named, nothing measured. Then a
    run judged by the shipped set, the unusable one beside it: that set is none of the run's business."""
    problems = []
    for limit, reason in UNUSABLE_LIMITS:
        (data / "VLT" / "Tolerances" / "Junk.xml").write_text(unusable_set(limit))
        code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, ENDING_BOUND)
        problems += ["%s: %s" % (reason, p)
                     for p in bench.one_error_line(code, printed, ['Tolerance set "Junk.xml", %s.' % reason])]
        if log.exists() and "Measurement=OK" in log.read_text(errors="replace"):
            problems.append("%s: the log says a measurement was stored" % reason)
    # The same job under its own name (the measurement is named after the job file).
    shipped = pathlib.Path(job).parent / "shipped" / pathlib.Path(job).name
    shipped.parent.mkdir()
    shipped.write_text(pathlib.Path(job).read_text().replace("Tolerances/Junk.xml", "Tolerances/T3_wide.xml"))
    code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], str(shipped)], env, MEASURING_BOUND)
    if printed.strip():
        problems.append("standard output %r" % printed)
    problems += stored_run_problems("control", code, log.read_text(errors="replace"), data)
    return problems


def lay_job(mode, home, data, control_port):
    """Lays the sheet on the simulator's table and writes the job file (named after its job)."""
    if mode in ("chart", "chart_unwritable"):
        # The sheet of 10 x 5 patches of 10 mm as the job describes it.
        assert control(control_port, "chart 3000 500 1000 500 1000 1500 10 5 1") == "ok"
        name, job_text = "C", CHART_JOB
        if mode == "chart_unwritable":
            job_text = job_text.replace("Illuminant=D50\n", "Illuminant=D50\nOutput_File_Name=%s/C\n" % blocked_folder(data))
    elif mode in ("control", "untoleranced", "report_passed", "report_failed", "given_measurement", "unusable_tolerances",
                  "word_reference"):
        spectra = os.path.join(home, "printed.txt")
        subprocess.run(["/usr/bin/python3", str(SOURCE / "resources" / "charts" / "make_shipped_charts.py"),
                        "--spectra", SHIPPED_CHART, spectra], check=True)
        if mode == "report_failed":
            darken(spectra, 0.85)
        assert control(control_port, "chart 3000 500 1000 500 1000 2500 10 10 1 " + spectra) == "ok"
        tolerances = "<VLTSettingsFile>Tolerances/T3_wide.xml</VLTSettingsFile>\n " if mode != "untoleranced" else ""
        if mode == "unusable_tolerances":
            (data / "VLT" / "Tolerances").mkdir(parents=True, exist_ok=True)
            tolerances = tolerances.replace("T3_wide", "Junk")
        name, job_text = "P_Gloss", CONTROL_JOB.replace("TOLERANCES", tolerances)
        if mode == "given_measurement":
            # A measurement file is laid into the chart by the chart's layout.
            job_text = job_text.replace("Patches_X=10\n", "File_Format=QUENVARI - Horizontal (default)\nPatches_X=10\n")
        if mode.startswith("report_") or mode in ("given_measurement", "word_reference"):
            # Judged against the chart as printed, kept as the job's own reference.
            references = data / "VLT" / "VLTReferences"
            references.mkdir(parents=True, exist_ok=True)
            shipped = (SOURCE / "resources" / "charts" / "References" / (SHIPPED_CHART + ".txt")).read_bytes()
            if mode == "word_reference":
                # Row 1 reads "1<tab>A1<tab>0<tab>...": its CMYK_C becomes a word.
                shipped = shipped.replace(b"\n1\tA1\t0\t", b"\n1\tA1\tx\t", 1)
            (references / "Print.txt").write_bytes(shipped)
            job_text = job_text.replace("<ReferenceType>2</ReferenceType>",
                                        "<ReferenceType>3</ReferenceType>\n <VLTReferenceFile>VLTReferences/Print.txt</VLTReferenceFile>")
    else:
        output = "Output_File_Name=%s/S\n" % blocked_folder(data) if mode == "unwritable" else ""
        name, job_text = "S", SPOT_JOB.replace("OUTPUT", output)
    job = os.path.join(home, name + ".xml")
    pathlib.Path(job).write_text(job_text)
    return job


def failed_run_problems(mode, code, printed, log_text, data):
    problems = []
    if code != 1:
        problems.append("exit code %s, not 1" % code)
    if mode in ("unwritable", "chart_unwritable"):
        if not printed.startswith("ERROR\t"):
            problems.append("standard output %r, no ERROR line" % printed)
        if mode == "unwritable" and "Measurement=Failed" not in log_text:
            problems.append("the log does not say the measurement failed")
        if "Measurement=OK" in log_text:
            problems.append("the log says a measurement was stored")
    else:
        if printed != "ERROR\tNo tolerance file is set.\n":
            problems.append("standard output %r, not the missing tolerance file's ERROR line" % printed)
        if "Measurement=OK" in log_text:
            problems.append("the log says a measurement was stored")
    return problems


def stored_run_problems(mode, code, log_text, data, job_name="C"):
    problems = []
    if code != 0:
        problems.append("exit code %s" % code)
    if mode == "spot":
        if "Wizard_Step=Manual Measure" not in log_text:
            problems.append("the run stayed on the job list")
        labs = [data / "Spot" / "Measurements" / "S.lab.txt"]
        expected = 10
    elif mode == "chart":
        labs = sorted((data / "Chart" / "Measurements").glob(glob.escape(job_name) + "-*.lab.txt"))
        expected = 50
    else:
        labs = sorted((data / "VLT" / "Measurements").glob("P_Gloss-*.lab.txt"))
        expected = 100
    if len(labs) != 1 or not labs[0].exists():
        return problems + ["Lab files: %s" % [str(p) for p in labs]]
    rows = lab_rows(labs[0])
    if len(rows) != expected:
        problems.append("%d rows in the Lab file, not %d" % (len(rows), expected))
    # SAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B ...
    for fields in rows:
        if not 0 <= float(fields[2]) <= 100:
            problems.append("L* %s out of range" % fields[2])
    # The chart's rows run from L* 30 to 85 (the spot list reads one place ten times).
    lightness = {round(float(fields[2])) for fields in rows}
    if mode == "chart" and len(lightness) < 5:
        problems.append("the patches read alike: L* %s" % sorted(lightness))
    if mode != "spot":
        # The one page measured, the log says the chart is done and asks for no other page.
        pages = [line for line in log_text.splitlines() if line.startswith(";Measurement of page")]
        if pages != [";Measurement of page 1 is complete. Every page of the chart is measured."]:
            problems.append("the log's page lines: %s" % pages)
    if mode in ("control", "report_passed"):
        problems += printed_chart_problems(rows)
    return problems


def unjudged_run_problems(code, printed, log_text, data):
    """A measurement stored whole whose report could not be judged against its reference: the one
    ERROR line names what lies on disk (the measurement) and what does not (its PDF and XML), and why."""
    stored = sorted((data / "VLT" / "Measurements").glob("P_Gloss-*.bin"))
    if len(stored) != 1:
        return ["exit code %s, standard output %r, stored %s" % (code, printed, [p.name for p in stored])]
    stem = str(stored[0])[:-len(".bin")]
    reference = str(data / "VLT" / "VLTReferences" / "Print.txt")
    problems = bench.one_error_line(code, printed, [str(stored[0]) + " is stored, but", stem + ".pdf", stem + ".xml",
                                                    reference, "Print.txt, row 1", 'CMYK_C "x" is no number'])
    problems += ["%s was written" % (stem + suffix) for suffix in (".pdf", ".xml") if os.path.exists(stem + suffix)]
    if "Measurement=OK" not in log_text:
        problems.append("the measurement log does not say the measurement was stored")
    rows = lab_rows(pathlib.Path(stem + ".lab.txt")) if os.path.exists(stem + ".lab.txt") else []
    if len(rows) != 100:
        problems.append("%d rows in the Lab file, not 100" % len(rows))
    return problems + printed_chart_problems(rows)


def printed_chart_problems(rows):
    """Each patch of the Lab rows where the shipped chart as printed has it."""
    truth = reference_labs()
    problems = []
    for fields in rows:
        expected_lab = truth.get(fields[0])
        found = [float(v) for v in fields[2:5]]
        if expected_lab is None or math.dist(found, expected_lab) > 2.0:
            problems.append("patch %s reads %s, the print %s" % (fields[0], found, expected_lab))
    return problems


def run_program(program, arguments, env, bound, answer_boxes=False, errors=None, prefix=()):
    """Runs the program to its end within `bound` seconds; its exit code (or a text saying it was stopped)
    and its standard output. With `answer_boxes`, Return is pressed on the box in front until it ends.
    A list given as `errors` gets the standard error's text; `prefix` is a command the program runs under."""
    run = subprocess.Popen(list(prefix) + [program] + arguments, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL if errors is None else subprocess.PIPE, text=True, errors="replace")
    deadline = time.monotonic() + bound
    try:
        if answer_boxes:
            while run.poll() is None and time.monotonic() < deadline:
                subprocess.run(["xdotool", "key", "Return"], env=env, timeout=30, capture_output=True)
                try:
                    run.wait(timeout=1)
                except subprocess.TimeoutExpired:
                    pass
        printed, said = run.communicate(timeout=max(1.0, deadline - time.monotonic()))
        if errors is not None:
            errors.append(said)
        return run.returncode, printed
    except subprocess.TimeoutExpired:
        run.send_signal(signal.SIGTERM)
        try:
            printed, said = run.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            run.kill()
            printed, said = run.communicate()
        if errors is not None:
            errors.append(said)
        return "none (stopped after %d s)" % bound, printed


def spoil(cxf, target):
    """The CxF with nan, inf and 1e400 as the L* of its first three patches."""
    junk = iter(("nan", "inf", "1e400"))
    text = re.sub(r"<cc:L>[^<]*</cc:L>", lambda m: "<cc:L>%s</cc:L>" % next(junk), pathlib.Path(cxf).read_text(), count=3)
    pathlib.Path(target).write_text(text)


# Bounds on a run's end: wide, for a loaded machine; a run that ends sooner is not waited for.
MEASURING_BOUND = 600
ENDING_BOUND = 300


def given_measurement_problems(program, job, ports, env, data, home):
    """The job run with a copy of its own measured CxF, then with a spoilt copy, a folder and a
    mistyped path."""
    measured = sorted((data / "VLT" / "Measurements").glob("P_Gloss-*.cxf"))
    if len(measured) != 1:
        return ["the measuring run left the CxF files %s" % [p.name for p in measured]]
    given = pathlib.Path(home, "given")
    given.mkdir()
    good, junk = given / "good.cxf", given / "junk.cxf"
    shutil.copy(measured[0], good)
    spoil(measured[0], junk)
    problems = []
    code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job, str(good)], env, MEASURING_BOUND)
    if code != 0:
        problems.append("with the good measurement: exit code %s, standard output %r" % (code, printed))
    for suffix in (".pdf", ".xml"):
        if not (given / ("good" + suffix)).exists():
            problems.append("no report %s beside the good measurement: %s" % (suffix, sorted(p.name for p in given.iterdir())))
    if (given / "good.xml").exists() and ET.parse(given / "good.xml").getroot().find("GlobalPassed").text != "Passed":
        problems.append("the good measurement's report is not passed")
    code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job, str(junk)], env, MEASURING_BOUND)
    if code != 1:
        problems.append("with the junk measurement: exit code %s, not 1" % code)
    if not printed.startswith("ERROR\t") or "junk.cxf" not in printed or not re.search("not a (finite )?number", printed):
        problems.append("with the junk measurement: standard output %r, no ERROR line naming the file" % printed)
    if any((given / ("junk" + suffix)).exists() for suffix in (".pdf", ".xml")):
        problems.append("a report was made of the junk measurement")
    folder = given / "folder.cxf"
    folder.mkdir()
    # Where a measurement and its report would go: beside the given file, or among the job's own.
    written = lambda: sorted(str(p) for where in (given, data / "VLT" / "Measurements") for p in where.rglob("*"))
    for what, path, cause in (("a folder", folder, "is a folder"), ("a mistyped path", given / "goood.cxf", "does not exist")):
        taken = len(readings(int(ports["control"])))
        files = written()
        code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job, str(path)], env, ENDING_BOUND,
                                    answer_boxes=True)
        if code != 1:
            problems.append("with %s as the measurement: exit code %s, not 1" % (what, code))
        if not printed.startswith("ERROR\t") or str(path) not in printed or cause not in printed:
            problems.append("with %s as the measurement: standard output %r, no ERROR line naming it" % (what, printed))
        if len(readings(int(ports["control"]))) != taken:
            problems.append("with %s as the measurement the unit measured" % what)
        if written() != files:
            problems.append("with %s as the measurement files were written: %s" % (what, sorted(set(written()) - set(files))))
    return problems + own_measurement_problems(program, job, ports, env, measured[0]) \
        + read_only_problems(program, job, ports, env, measured[0], home)


def read_only_problems(program, job, ports, env, cxf, home):
    """The job given a copy of its CxF in a folder it cannot write in: its report cannot go beside it."""
    folder = pathlib.Path(home, "read-only")
    folder.mkdir()
    given = folder / "given.cxf"
    shutil.copy(cxf, given)
    before = checksums(folder)
    code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job, str(given)], env, MEASURING_BOUND,
                                prefix=bench.read_only(folder))
    stem = str(folder / "given")
    problems = ["given a read-only copy: %s" % p for p in bench.one_error_line(
        code, printed, [str(given), stem + ".bin", stem + ".pdf", stem + ".xml", "Read-only file system"])]
    if checksums(folder) != before:
        problems.append("given a read-only copy, its folder changed: %s" % sorted(checksums(folder)))
    return problems


def checksums(folder):
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest() for p in folder.iterdir() if p.is_file()}


def own_measurement_problems(program, job, ports, env, cxf):
    """The job given the CxF of its own earlier measurement, where that measurement's files lie: every
    file of the folder keeps its bytes, and the report of the run lies beside them under a name of its
    own, with the CxF it judged."""
    folder = cxf.parent
    before = checksums(folder)
    problems = []
    code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job, str(cxf)], env, MEASURING_BOUND)
    if code != 0 or printed.strip():
        problems.append("with its own measurement: exit code %s, standard output %r" % (code, printed))
    after = checksums(folder)
    changed = sorted(name for name in before if after.get(name) != before[name])
    if changed:
        problems.append("the given measurement's files %s were rewritten or removed" % changed)
    new = sorted(set(after) - set(before))
    stem = cxf.name[:-len(".cxf")]
    reports = [name for name in new if name.endswith(".pdf") and name.startswith(stem + "-")]
    if len(reports) != 1 or reports[0][:-len(".pdf")] + ".xml" not in new:
        problems.append("with its own measurement the run wrote %s, no report of its own" % new)
    elif after.get(reports[0][:-len(".pdf")] + ".cxf") != before[cxf.name]:
        problems.append("the report %s was not made of a copy of the given CxF: %s" % (reports[0], new))
    return problems


def standard_error_problems(said):
    """Problems unless the standard error holds nothing but NOTE lines."""
    others = [line for line in said.splitlines(keepends=True) if not line.startswith("NOTE\t")]
    return ["standard error holds more than NOTE lines: %r" % "".join(others)] if others else []


def main():
    program, simulator, mode = sys.argv[1:4]
    with bench.bench(simulator) as place:
        home, data, log, ports, env = place.home, place.data, place.log, place.ports, place.env
        job = lay_job(mode, home, data, place.control)
        said = []
        if mode == "unusable_tolerances":
            problems = unusable_tolerance_problems(program, job, ports, env, data, log)
        else:
            code, printed = run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, MEASURING_BOUND,
                                        errors=said)
        if mode == "given_measurement":
            problems = stored_run_problems(mode, code, bench.log_text(log), data)
            problems += given_measurement_problems(program, job, ports, env, data, home)
        if mode in ("unwritable", "untoleranced", "chart_unwritable"):
            problems = failed_run_problems(mode, code, printed, bench.log_text(log), data)
        elif mode == "word_reference":
            problems = unjudged_run_problems(code, printed, bench.log_text(log), data)
        elif mode not in ("given_measurement", "unusable_tolerances"):
            problems = stored_run_problems(mode, code, bench.log_text(log), data)
            if mode.startswith("report_"):
                problems += report_problems(mode, printed, data)
                if 'ZudiruvVLT note: the chart layout "' not in bench.message_log(data):
                    problems.append("the message log has no note of the layout placed row by row")
        if said:
            problems += standard_error_problems(said[0])
        return bench.verdict(problems, "the %s run ended as it should" % mode,
                             lambda: "measurement log:\n" + bench.log_text(log))


if __name__ == "__main__":
    sys.exit(main())
