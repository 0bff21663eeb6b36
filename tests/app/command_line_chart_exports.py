#!/usr/bin/python3
"""A chart job given on the command line, measured on the simulator's pvq unit: the profiling files of its
measurement (".cie", ".CIE.txt" and ".mxf") pair it with the job's reference chart.

  missing_reference  the job names a reference chart that does not exist: the measurement is stored all
                     the same and the run ends with 0 and nothing on its standard output; one "NOTE" line
                     on its standard error names the reference and the three files it did not write.
  short_reference    the job's reference chart holds 10 patches, the chart 50: the measurement is stored whole
                     (its native file read back holds every patch, the measurement log says "Measurement=OK")
                     without its profiling files, and the run ends by itself with 1 and one "ERROR" line naming
                     the job, the measurement kept, the three files not written and both counts.
  folder_reference   the same with a folder as the reference chart, the line naming the folder as the cause.
  replaced_exports   the job names its own output path and a reference chart, and is run twice under the
                     umask 022; between the runs every file of the measurement is made private (0600) and
                     the ".cie" and ".CIE.txt" files get other bytes: the second run replaces them with its
                     own, and every file stays 0600.
  dotted_job         a job named "Run.1" with a reference chart and the Lab export, run twice, each run
                     on its own sheet: both end with 0 and every file of both measurements carries the
                     whole name ("Run.1-<stamp>" and its own suffix); the two ".cie" files differ, and
                     each pairs the reference with its own measurement's Lab export.
  unnamed_reference  the job's reference chart has no SAMPLE_NAME column (SAMPLE_ID and the four CMYK
                     columns), the job saves the Lab export: the run ends with 0, and the ".cie" and
                     ".CIE.txt" read back by Little CMS hold SAMPLE_ID and all four CMYK columns, each
                     row the values of its reference row, beside the Lab of the measurement.
  published_reference  the same with a reference as published printing-condition data sets give it:
                     SAMPLE_ID, CMYK, XYZ and Lab columns, blank-separated; the reference's XYZ and Lab
                     stay out of the profiling files, which hold the measured ones once.
  word_reference     the job's reference chart holds words where its CMYK values belong ("x y z w"): the
                     measurement is stored whole without its profiling files, and the run ends by itself
                     with 1 and one ERROR line naming the measurement kept, the files not written, the
                     reference, the row and the field.
  cromanet_word_reference  the job is laid out for DuPont Cromanet CS, whose ".clb" is written after the
                     reference, and the reference holds words for its CMYK values: the measurement is
                     stored whole without its ".clb" and profiling files, and the run ends with 1 and one
                     ERROR line naming the measurement kept, those files, the reference, the row and the
                     field.
  cromanet_missing_reference  the same job naming a reference that does not exist: the measurement is
                     stored whole, and the run ends with 0 and nothing on its standard output; one "NOTE"
                     line on its standard error names the reference, the ".clb" and the profiling files
                     it did not write.
  cromanet_fifo_reference  the Cromanet job whose reference is a FIFO nobody ever writes into: the run ends
                     by itself, the measurement stored whole before any file of the layout, and its one
                     ERROR line names the measurement kept, the FIFO, the ".clb" and the profiling files.
  cromanet_reference  a valid Cromanet job: its reference of the layout's nine fields (SAMPLE_ID
                     SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL) gives every patch, row by row,
                     its ROW and COL; the run ends with 0 and its ".clb" holds every reference row with
                     the reference's cells, each with the Lab its ".cie" gives that sample and its Lab
                     export the patch at that ROW and COL.
  cromanet_placed_reference  a valid Cromanet job whose reference lists its rows column by column from the
                     right, as some peers write the layout's reference, each row's ROW and COL naming its
                     patch and its SAMPLE_NAME naming places column-wise ("B1" for COL 2, ROW 1): the run
                     ends with 0; the ".clb" keeps the reference's order, each line holding the reflectance
                     of the patch its ROW and COL name, as the simulator's chart has it; the ".cie" and
                     ".CIE.txt" give every sample its reference row's CMYK and the Lab its ".clb" line
                     gives it; and the ".mxf" lists beside each measured patch, whose reflectance is the
                     simulator's for that patch, the reference row that names it.
  outside_layout_reference  a job laid out for Bodoni Systems pressSIGN, whose file this program writes
                     itself, with a reference of its 50 patches: the run ends with 0, the layout's ".txt"
                     holds the reference's CMYK, and the profiling files pair the reference with the
                     measurement's Lab export as for a job of the default layout.

usage: command_line_chart_exports.py <Tessora> <simulator> <mode> [<it8dump>]
  mode: missing_reference|short_reference|folder_reference|replaced_exports|dotted_job|unnamed_reference|
        published_reference|word_reference|cromanet_word_reference|cromanet_missing_reference|
        cromanet_fifo_reference|cromanet_reference|cromanet_placed_reference|outside_layout_reference
"""
import functools
import os
import pathlib
import re
import stat
import struct
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "checkers"))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import command_line_cut_run as cut  # noqa: E402
from cgats_lab import table as it8_table  # noqa: E402

SHEET = "chart 3000 500 1000 500 1000 1500 10 5 1"
# The simulator's next five rows: a sheet of other colours under the same chart.
OTHER_SHEET = "chart 3000 500 1000 500 1000 1500 10 5 2"
PROFILING = (".cie", ".CIE.txt", ".mxf")


def press_reference(patches=50):
    """A CMYK reference of that many patches (the job's 50), as a press's profiling chart gives it."""
    rows = "".join("%d\t%d\t10\t20\t30\n" % (i, i * 2) for i in range(1, patches + 1))
    return ("CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS %d\nBEGIN_DATA\n" % patches + rows + "END_DATA\n")


def chart_job(home, lines):
    job = pathlib.Path(home, "C.xml")
    job.write_text(run.CHART_JOB.replace("Illuminant=D50\n", "Illuminant=D50\n" + lines))
    return str(job)


def missing_reference_problems(program, ports, env, home, data):
    job = chart_job(home, "Reference_File_Name=References/Missing press.txt\n")
    said = []
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND, errors=said)
    problems = []
    if code != 0 or printed.strip():
        problems.append("exit code %s, standard output %r" % (code, printed))
    measurements = data / "Chart" / "Measurements"
    stored = sorted(measurements.glob("C-*.bin")) if measurements.is_dir() else []
    if len(stored) != 1:
        return problems + ["stored: %s" % stored]
    stem = str(stored[0])[:-len(".bin")]
    written = [suffix for suffix in PROFILING if os.path.exists(stem + suffix)]
    if written:
        problems.append("profiling files written without a reference: %s" % written)
    notes = [line for line in said[0].splitlines() if line.startswith("NOTE\t")]
    if len(notes) != 1 or "Missing press.txt" not in notes[0] \
            or not all(stem + suffix in notes[0] for suffix in PROFILING):
        problems.append("NOTE lines %r, not one naming the reference and %s" % (notes, [stem + s for s in PROFILING]))
    return problems


def unfit_reference_problems(program, ports, env, home, data, mode):
    """A reference chart that cannot be paired with the measurement, laid as `mode` says: a file of
    10 patches, or a folder."""
    reference = data / "Chart" / "References" / "press.txt"
    reference.parent.mkdir(parents=True)
    if mode == "short_reference":
        reference.write_text(press_reference(10))
        cause = "holds 10 patches and the chart 50"
    else:
        reference.mkdir()
        cause = "%s is a folder" % reference
    job = chart_job(home, "Reference_File_Name=References/press.txt\n")
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND)
    measurements = data / "Chart" / "Measurements"
    stored = sorted(measurements.glob("C-*.bin")) if measurements.is_dir() else []
    if len(stored) != 1:
        return ["exit code %s, stored: %s; standard output %r" % (code, stored, printed)]
    stem = str(stored[0])[:-len(".bin")]
    problems = bench.one_error_line(code, printed, [job, str(stored[0]) + " is stored, but"]
                                    + [stem + suffix for suffix in PROFILING] + [cause])
    try:
        measured = cut.read_native(stored[0])[3]
        if len(measured) != 50:
            problems.append("%d patches measured in %s, not 50" % (len(measured), stored[0].name))
    except ValueError as error:
        problems.append(str(error))
    if "Measurement=OK" not in bench.log_text(data / "Quenvari Tessora.log"):
        problems.append("the measurement log does not say the measurement was stored")
    written = [suffix for suffix in PROFILING if os.path.exists(stem + suffix)]
    if written:
        problems.append("profiling files written of a reference that does not fit: %s" % written)
    return problems


def replaced_exports_problems(program, ports, env, home, data):
    references = data / "Chart" / "References"
    references.mkdir(parents=True)
    (references / "press.txt").write_text(press_reference())
    output = pathlib.Path(home, "out")
    job = chart_job(home, "Reference_File_Name=References/press.txt\nOutput_File_Name=%s/C\n" % output)
    problems = []
    for attempt in ("first", "second"):
        code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND)
        if code != 0 or printed.strip():
            return problems + ["%s run: exit code %s, standard output %r" % (attempt, code, printed)]
        files = sorted(output.glob("C.*"))
        missing = [suffix for suffix in PROFILING if not (output / ("C" + suffix)).is_file()]
        if missing:
            return problems + ["%s run: no %s among %s" % (attempt, missing, [p.name for p in files])]
        if attempt == "second":
            modes = {p.name: oct(stat.S_IMODE(p.stat().st_mode)) for p in files}
            opened = {name: mode for name, mode in modes.items() if mode != "0o600"}
            if opened:
                problems.append("files no longer private after the second run: %s" % opened)
            for suffix in (".cie", ".CIE.txt"):
                if (output / ("C" + suffix)).read_bytes() == b"former\n":
                    problems.append("C%s was not replaced" % suffix)
            return problems
        for path in files:
            if path.suffix == ".cie" or path.name.endswith(".CIE.txt"):
                path.write_bytes(b"former\n")
            path.chmod(0o600)
    return problems


def named_press_reference():
    """A CMYK reference of the job's 50 patches with their names, as a chart maker writes it."""
    rows = "".join("%d\tP%d\t%d\t%d\t%d\t%d\n" % (i, i, i, 100 - i, i % 7, 2 * i) for i in range(1, 51))
    return ("CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


def cgats_table(path):
    """The data rows of a CGATS file as {SAMPLE_ID: {field: text}}."""
    text = path.read_text(errors="replace")
    names = text.split("BEGIN_DATA_FORMAT", 1)[1].split("END_DATA_FORMAT", 1)[0].split()
    return {row[0]: dict(zip(names, row)) for row in run.lab_rows(path)}


def pairs_reference_with(cie, reference, lab):
    """Problems of a profiling file that should hold the reference's device values and the Lab export's
    L*a*b* for each patch."""
    merged, wanted, measured = cgats_table(cie), cgats_table(reference), cgats_table(lab)
    if sorted(merged) != sorted(wanted) or sorted(merged) != sorted(measured):
        return ["%s holds the patches %s" % (cie.name, sorted(merged)[:5])]
    problems = []
    for patch, row in merged.items():
        if any(row.get(field) != wanted[patch][field] for field in ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K")):
            problems.append("%s patch %s: %s, not the reference's %s" % (cie.name, patch, row, wanted[patch]))
        if any(abs(float(row[field]) - float(measured[patch][field])) > 0.01 for field in ("LAB_L", "LAB_A", "LAB_B")):
            problems.append("%s patch %s: %s, not %s of its Lab export" % (cie.name, patch, row, lab.name))
    return problems[:3]


def dotted_job_problems(program, ports, env, home, data):
    references = data / "Chart" / "References"
    references.mkdir(parents=True)
    reference = references / "press.txt"
    reference.write_text(named_press_reference())
    job = pathlib.Path(home, "Run.1.xml")
    job.write_text(run.CHART_JOB.replace("<JobName>C</JobName>", "<JobName>Run.1</JobName>").replace(
        "Illuminant=D50\n", "Illuminant=D50\nReference_File_Name=References/press.txt\nSave_Lab=1\n"))
    measurements = data / "Chart" / "Measurements"
    for sheet in (SHEET, OTHER_SHEET):
        assert run.control(int(ports["control"]), sheet) == "ok"
        code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], str(job)], env, run.MEASURING_BOUND)
        if code != 0 or printed.strip():
            return ["run on %r: exit code %s, standard output %r" % (sheet, code, printed)]
    # The program's own copy of the last measurement is no measurement of the job.
    files = sorted(p.name for p in measurements.iterdir() if p.is_file() and p.name != "lastMeasurement.bin")
    names = sorted(name[:-len(".bin")] for name in files if name.endswith(".bin"))
    problems = []
    if len(names) != 2 or not all(re.fullmatch(r"Run\.1-\d{16}(-\d+)?", name) for name in names):
        return ["measurements stored: %s" % files]
    owns = [sorted(f[len(name):] for f in files if f.startswith(name + ".")) for name in names]
    if owns[0] != owns[1] or not {".bin", ".cie", ".CIE.txt", ".lab.txt", ".mxf"} <= set(owns[0]):
        problems.append("the files of %s: %s" % (names, owns))
    strangers = [f for f in files if not any(f.startswith(name + ".") for name in names)]
    if strangers:
        problems.append("files of no measurement of the job: %s" % strangers)
    cies = [(measurements / (name + ".cie")) for name in names]
    if all(cie.is_file() for cie in cies):
        if cies[0].read_bytes() == cies[1].read_bytes():
            problems.append("both measurements have one .cie")
        for name, cie in zip(names, cies):
            problems += pairs_reference_with(cie, reference, measurements / (name + ".lab.txt"))
    return problems


CMYK = ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K")


def unnamed_reference_text():
    """SAMPLE_ID and CMYK of the job's 50 patches, each column its own values (row 1: 1 7 21 31 41)."""
    rows = "".join("%d\t%d\t%d\t%d\t%d\n" % (i, 6 + i, 20 + i, 30 + i, 40 + i) for i in range(1, 51))
    return ("CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


def published_reference_text():
    """SAMPLE_ID, CMYK, XYZ and Lab of the job's 50 patches, blank-separated, as published data sets have
    them; the reference's colours are far from any the simulator measures."""
    rows = "".join("%d %d %d %d %d %.2f %.2f %.2f %.2f %.2f %.2f\n"
                   % (i, 6 + i, 20 + i, 30 + i, 40 + i, 1.5 + i, 2.5 + i, 3.5 + i, 99.5 - i / 10.0, 120.0, -120.0)
                   for i in range(1, 51))
    return ("CGATS.17\nORIGINATOR \"a printing-condition data set\"\nNUMBER_OF_FIELDS 11\nBEGIN_DATA_FORMAT\n"
            "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


def word_reference_text():
    rows = "".join("%d\tx\ty\tz\tw\n" % i for i in range(1, 51))
    return ("CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


def numbers_by_id(it8dump, path):
    """The fields and {SAMPLE_ID: {field: number or text}} of a CGATS file as Little CMS reads it (none
    when it does not load)."""
    try:
        fields, rows = it8_table(it8dump, str(path))
    except ValueError:
        return [], {}
    table = {}
    for row in rows:
        cells = dict(zip(fields, row))
        table[cells.get("SAMPLE_ID")] = {f: number_or_text(v) for f, v in cells.items() if f != "SAMPLE_ID"}
    return fields, table


def number_or_text(cell):
    try:
        return float(cell)
    except ValueError:
        return cell


def reference_job(home, data, name, text):
    references = data / "Chart" / "References"
    references.mkdir(parents=True)
    reference = references / name
    reference.write_text(text)
    return reference, chart_job(home, "Reference_File_Name=References/%s\nSave_Lab=1\n" % name)


def stored_measurement(data):
    measurements = data / "Chart" / "Measurements"
    stored = sorted(measurements.glob("C-*.bin")) if measurements.is_dir() else []
    return stored[0] if len(stored) == 1 else None


def reference_by_name_problems(text, it8dump, program, ports, env, home, data):
    reference, job = reference_job(home, data, "press.txt", text)
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND)
    stored = stored_measurement(data)
    if code != 0 or printed.strip() or stored is None:
        return ["exit code %s, standard output %r, stored %s" % (code, printed, stored)]
    stem = str(stored)[:-len(".bin")]
    _, wanted = numbers_by_id(it8dump, reference)
    _, measured = numbers_by_id(it8dump, stem + ".lab.txt")
    problems = []
    if len(wanted) != 50 or len(measured) != 50:
        return ["the reference read back holds %d patches, the Lab export %d" % (len(wanted), len(measured))]
    for suffix in (".cie", ".CIE.txt"):
        fields, merged = numbers_by_id(it8dump, stem + suffix)
        # The measured XYZ, Lab and spectra follow; the reference's own XYZ and Lab would name a field twice.
        if fields[:5] != ["SAMPLE_ID"] + list(CMYK) or "LAB_L" not in fields or len(set(fields)) != len(fields):
            problems.append("%s has the fields %s" % (suffix, fields))
            continue
        if sorted(merged) != sorted(wanted):
            problems.append("%s holds the patches %s" % (suffix, sorted(merged)[:5]))
            continue
        for patch, row in sorted(merged.items(), key=lambda item: int(item[0])):
            if any(row[f] != wanted[patch][f] for f in CMYK):
                problems.append("%s patch %s: %s, not its reference row's %s"
                                % (suffix, patch, [row[f] for f in CMYK], [wanted[patch][f] for f in CMYK]))
            if any(abs(row[f] - measured[patch][f]) > 0.01 for f in ("LAB_L", "LAB_A", "LAB_B")):
                problems.append("%s patch %s: Lab %s, not the measured %s"
                                % (suffix, patch, [row[f] for f in ("LAB_L", "LAB_A", "LAB_B")],
                                   [measured[patch][f] for f in ("LAB_L", "LAB_A", "LAB_B")]))
    if not os.path.exists(stem + ".mxf"):
        problems.append("no %s.mxf" % stem)
    return problems[:6]


def whole_measurement_problems(stored):
    """Problems unless the native file holds the one page of 5 x 10 patches, every one measured."""
    try:
        pages, rows, columns, patches = cut.read_native(stored)
        if (pages, rows, columns, len(patches)) != (1, 5, 10, 50):
            return ["%s holds %d measured patches of %d x %d x %d" % (stored.name, len(patches), pages, rows, columns)]
    except (ValueError, struct.error) as error:
        return [str(error)]
    return []


def measured_with_files(program, ports, env, job, data, suffixes):
    """Runs the job: the stem of its measurement and the problems of the native file once the run ended with
    0, its measurement stored with a file of every suffix given; else None and what went wrong."""
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND)
    stored = stored_measurement(data)
    if code != 0 or printed.strip() or stored is None:
        return None, ["exit code %s, standard output %r, stored %s" % (code, printed, stored)]
    stem = str(stored)[:-len(".bin")]
    problems = whole_measurement_problems(stored)
    missing = [stem + suffix for suffix in suffixes if not os.path.exists(stem + suffix)]
    if missing:
        return None, problems + ["not written: %s" % missing]
    return stem, problems


def word_reference_problems(program, ports, env, home, data):
    reference, job = reference_job(home, data, "words.txt", word_reference_text())
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND)
    stored = stored_measurement(data)
    if stored is None:
        return ["exit code %s, standard output %r, no one measurement stored" % (code, printed)]
    stem = str(stored)[:-len(".bin")]
    problems = bench.one_error_line(code, printed, [str(stored), stem + ".cie", stem + ".CIE.txt", stem + ".mxf",
                                                    str(reference), "row 1", 'CMYK_C "x" is no number'])
    problems += whole_measurement_problems(stored)
    written = [suffix for suffix in PROFILING if os.path.exists(stem + suffix)]
    if written:
        problems.append("profiling files written of a reference with words for values: %s" % written)
    return problems


CROMANET = "File_Format=DuPont Cromanet CS\n"


def cromanet_reference_text():
    """The fields the Cromanet layout takes of its reference, with words where the CMYK values belong."""
    rows = "".join("%d\tP%d\tx\ty\tz\tw\t1\t%d\t%d\n" % (i, i, (i - 1) // 10 + 1, (i - 1) % 10 + 1)
                   for i in range(1, 51))
    return ("CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
            "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


def cromanet_problems(program, ports, env, home, data, missing):
    """A chart job laid out for DuPont Cromanet CS whose reference has words for its CMYK values, or, with
    `missing`, does not exist: the measurement stored whole, the line (ERROR or NOTE) naming the files
    that are not on disk, and none of them there."""
    reference = data / "Chart" / "References" / ("gone.txt" if missing else "words.txt")
    if not missing:
        reference.parent.mkdir(parents=True)
        reference.write_text(cromanet_reference_text())
    job = chart_job(home, CROMANET + "Reference_File_Name=References/%s\n" % reference.name)
    said = []
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND, errors=said)
    stored = stored_measurement(data)
    if stored is None:
        return ["exit code %s, standard output %r, no one measurement stored" % (code, printed)]
    stem = str(stored)[:-len(".bin")]
    unwritten = [stem + ".clb"] + [stem + suffix for suffix in PROFILING]
    problems = whole_measurement_problems(stored)
    problems += ["%s was written" % path for path in unwritten if os.path.exists(path)]
    if "Measurement=OK" not in bench.log_text(data / "Quenvari Tessora.log"):
        problems.append("the measurement log does not say the measurement was stored")
    notes = [line for line in said[0].splitlines() if line.startswith("NOTE\t")]
    if missing:
        if code != 0 or printed.strip():
            problems.append("exit code %s, standard output %r" % (code, printed))
        if len(notes) != 1 or not all(text in notes[0] for text in [str(reference)] + unwritten):
            problems.append("NOTE lines %r, not one naming %s" % (notes, [str(reference)] + unwritten))
    else:
        problems += bench.one_error_line(code, printed, [str(stored) + " is stored, but", str(reference), "row 1",
                                                         'CMYK_C "x" is no number'] + unwritten)
        if notes:
            problems.append("NOTE lines %r beside the ERROR line" % notes)
    return problems


def cromanet_fifo_problems(program, ports, env, home, data):
    """The Cromanet job whose reference is a FIFO nobody writes into: the run ends by itself within its
    bound, the measurement stored whole, none of the files made of the reference written, and one ERROR
    line naming the measurement kept, the FIFO and those files."""
    reference = data / "Chart" / "References" / "fifo.txt"
    reference.parent.mkdir(parents=True)
    os.mkfifo(reference)
    job = chart_job(home, CROMANET + "Reference_File_Name=References/fifo.txt\n")
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], env, run.MEASURING_BOUND)
    stored = stored_measurement(data)
    if stored is None:
        return ["exit code %s, standard output %r, no one measurement stored" % (code, printed)]
    stem = str(stored)[:-len(".bin")]
    unwritten = [stem + ".clb"] + [stem + suffix for suffix in PROFILING]
    problems = bench.one_error_line(code, printed, [str(stored) + " is stored, but", str(reference)] + unwritten)
    problems += whole_measurement_problems(stored)
    problems += ["%s was written" % path for path in unwritten if os.path.exists(path)]
    if "Measurement=OK" not in bench.log_text(data / "Quenvari Tessora.log"):
        problems.append("the measurement log does not say the measurement was stored")
    return problems


def cromanet_valid_reference_text():
    """The layout's nine fields of the job's 50 patches, in the chart's rows left to right as their ROW and
    COL say, each row its own CMYK."""
    rows = "".join("%d\tP%d\t%d\t%d\t%d\t%d\t1\t%d\t%d\n" % (i, i, i, 100 - i, i % 7, 2 * i, (i - 1) // 10 + 1,
                                                            (i - 1) % 10 + 1) for i in range(1, 51))
    return ("CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
            "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


LAB = ("LAB_L", "LAB_A", "LAB_B")


def cromanet_valid_problems(it8dump, program, ports, env, home, data):
    """A valid Cromanet job: exit 0; its .clb, read back by Little CMS, holds every reference row with its
    nine cells, and the Lab of each the .cie gives that sample and the Lab export the patch its ROW and
    COL name."""
    reference, _ = reference_job(home, data, "cromanet.txt", cromanet_valid_reference_text())
    job = chart_job(home, CROMANET + "Reference_File_Name=References/cromanet.txt\nSave_Lab=1\n")
    stem, problems = measured_with_files(program, ports, env, job, data, (".clb", ".lab.txt") + PROFILING)
    if stem is None:
        return problems
    _, wanted = numbers_by_id(it8dump, reference)
    fields, layout = numbers_by_id(it8dump, stem + ".clb")
    _, merged = numbers_by_id(it8dump, stem + ".cie")
    _, measured = numbers_by_id(it8dump, stem + ".lab.txt")
    if len(fields) != 48 or sorted(layout) != sorted(wanted) or sorted(merged) != sorted(wanted):
        return problems + ["the .clb has %d fields and the samples %s, the .cie %s, the reference %s"
                           % (len(fields), sorted(layout)[:5], sorted(merged)[:5], sorted(wanted)[:5])]
    for sample, row in sorted(layout.items(), key=lambda item: int(item[0])):
        cells = ("SAMPLE_NAME",) + CMYK + ("SECTION", "ROW", "COL")
        if any(row[f] != wanted[sample][f] for f in cells):
            problems.append(".clb sample %s: %s, not its reference row's %s"
                            % (sample, [row[f] for f in cells], [wanted[sample][f] for f in cells]))
        # The .cie gives three decimals, the .clb five.
        if any(abs(row[f] - merged[sample][f]) > 0.0006 for f in LAB):
            problems.append(".clb sample %s: Lab %s, the .cie's %s" % (sample, [row[f] for f in LAB],
                                                                      [merged[sample][f] for f in LAB]))
        patch = str(int((row["ROW"] - 1) * 10 + row["COL"]))
        if patch not in measured or any(abs(row[f] - measured[patch][f]) > 0.0006 for f in LAB):
            problems.append(".clb sample %s (ROW %d, COL %d): Lab %s, not the measured %s of that patch"
                            % (sample, row["ROW"], row["COL"], [row[f] for f in LAB],
                               [measured.get(patch, {}).get(f) for f in LAB]))
    return problems[:6]


def cromanet_columnwise_reference_text():
    """The layout's nine fields of the job's 50 patches listed column by column from the right, each row's
    ROW and COL naming its patch and its CMYK_C and CMYK_M repeating them; SAMPLE_NAME names the place
    column-wise (column letter, row number), as the Lab export names other patches."""
    places = [(row, column) for column in range(10, 0, -1) for row in range(1, 6)]
    rows = "".join("%d\t%s%d\t%d\t%d\t%d\t%d\t1\t%d\t%d\n" % (i, "ABCDEFGHIJ"[column - 1], row, row, column, i % 7, 2 * i,
                                                              row, column)
                   for i, (row, column) in enumerate(places, 1))
    return ("CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
            "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n" + rows + "END_DATA\n")


def chart_truth(control):
    """The true reflectance, 380 nm to 730 nm, of every patch (column, row) of the simulator's chart."""
    return {(column, row): [float(v) for v in run.control(control, "patchspectrum %d %d" % (column, row)).split()[:36]]
            for column in range(10) for row in range(5)}


def nearest_patch(truth, spectrum):
    """The patch (column, row) whose true reflectance lies nearest the measured one."""
    return min(truth, key=lambda patch: sum((a - b) ** 2 for a, b in zip(truth[patch], spectrum)))


def mxf_pairs(path):
    """The measured patches of a CxF3 document in order, each with its place (column, row), its
    reflectance and the CMYK_C and CMYK_M of the reference object beside it."""
    ns = {"cc": "http://colorexchangeformat.com/CxF3-core"}
    objects = ElementTree.parse(path).getroot().findall("./cc:Resources/cc:ObjectCollection/cc:Object", ns)
    measured = [o for o in objects if o.get("ObjectType", "").endswith("_Measurement")]
    targets = [o for o in objects if o.get("ObjectType") == "Target"]
    pairs = []
    for patch, target in zip(measured, targets):
        tags = {t.get("Name"): int(t.get("Value")) for t in patch.findall("cc:TagCollection[@Name='Location']/cc:Tag", ns)}
        spectrum = [float(v) for v in patch.find("cc:ColorValues/cc:ReflectanceSpectrum", ns).text.split()]
        given = [float(target.find("cc:DeviceColorValues/cc:ColorCMYK/cc:" + ink, ns).text) for ink in ("Cyan", "Magenta")]
        # The Location tags name the column "Row" and the row "Column", as outside readers expect.
        pairs.append(((tags["Row"], tags["Column"]), spectrum, given))
    return len(measured), len(targets), pairs


def cxf_device_pairs(path):
    """The objects of a CxF3 document that carry device values, each with its reflectance and the CMYK_C
    and CMYK_M it is given."""
    ns = {"cc": "http://colorexchangeformat.com/CxF3-core"}
    objects = ElementTree.parse(path).getroot().findall("./cc:Resources/cc:ObjectCollection/cc:Object", ns)
    pairs = []
    for patch in objects:
        cmyk = patch.find("cc:DeviceColorValues/cc:ColorCMYK", ns)
        spectrum = patch.find("cc:ColorValues/cc:ReflectanceSpectrum", ns)
        if cmyk is None or spectrum is None:
            continue
        given = [float(cmyk.find("cc:" + ink, ns).text) for ink in ("Cyan", "Magenta")]
        pairs.append(([float(v) for v in spectrum.text.split()], given))
    return len(objects), pairs


def cromanet_placed_problems(it8dump, program, ports, env, home, data):
    """A Cromanet job whose reference lists its rows column by column from the right: every file gives each
    sample the patch its ROW and COL name, checked against the simulator's chart."""
    reference, _ = reference_job(home, data, "columns.txt", cromanet_columnwise_reference_text())
    job = chart_job(home, CROMANET + "Reference_File_Name=References/columns.txt\nSave_Lab=1\nSave_CxF=1\n")
    stem, problems = measured_with_files(program, ports, env, job, data, (".clb", ".lab.txt", ".cxf") + PROFILING)
    if stem is None:
        return problems
    truth = chart_truth(int(ports["control"]))
    _, wanted = numbers_by_id(it8dump, reference)
    fields, layout = numbers_by_id(it8dump, stem + ".clb")
    if len(fields) != 48 or list(layout) != list(wanted):
        return problems + [".clb: %d fields, the samples %s, not the reference's %s in its order"
                           % (len(fields), list(layout)[:6], list(wanted)[:6])]
    cells = ("SAMPLE_NAME",) + CMYK + ("SECTION", "ROW", "COL")
    for sample, row in layout.items():
        if any(row[f] != wanted[sample][f] for f in cells):
            problems.append(".clb sample %s: %s, not its reference row's" % (sample, [row[f] for f in cells]))
        place = (int(row["COL"]) - 1, int(row["ROW"]) - 1)
        measured = nearest_patch(truth, [row["R_%d" % nm] for nm in range(380, 740, 10)])
        if measured != place:
            problems.append(".clb sample %s (ROW %d, COL %d) holds the reflectance of the patch in column %d, row %d"
                            % (sample, place[1] + 1, place[0] + 1, measured[0] + 1, measured[1] + 1))
    for suffix in (".cie", ".CIE.txt"):
        _, merged = numbers_by_id(it8dump, stem + suffix)
        if sorted(merged) != sorted(wanted):
            problems.append("%s holds the samples %s" % (suffix, sorted(merged)[:6]))
            continue
        for sample, row in merged.items():
            if any(row[f] != wanted[sample][f] for f in CMYK):
                problems.append("%s sample %s: CMYK %s, not its reference row's %s"
                                % (suffix, sample, [row[f] for f in CMYK], [wanted[sample][f] for f in CMYK]))
            # The .cie gives three decimals, the .clb five.
            if any(abs(row[f] - layout[sample][f]) > 0.0006 for f in LAB):
                problems.append("%s sample %s: Lab %s, the .clb's %s" % (suffix, sample, [row[f] for f in LAB],
                                                                       [layout[sample][f] for f in LAB]))
    measured, targets, pairs = mxf_pairs(stem + ".mxf")
    if (measured, targets) != (50, 50):
        problems.append(".mxf: %d measured patches and %d reference objects" % (measured, targets))
    for n, (place, spectrum, given) in enumerate(pairs, 1):
        named = (int(given[1]) - 1, int(given[0]) - 1)
        if place != named or nearest_patch(truth, spectrum) != named:
            problems.append(".mxf object %d: the patch in column %d, row %d (its reflectance that of column %d, row %d) "
                            "beside the reference row of COL %d, ROW %d"
                            % (n, place[0] + 1, place[1] + 1, nearest_patch(truth, spectrum)[0] + 1,
                               nearest_patch(truth, spectrum)[1] + 1, named[0] + 1, named[1] + 1))
    objects, pairs = cxf_device_pairs(stem + ".cxf")
    if (objects, len(pairs)) != (50, 50):
        problems.append(".cxf: %d objects, %d of them with a reflectance and CMYK" % (objects, len(pairs)))
    for n, (spectrum, given) in enumerate(pairs, 1):
        named = (int(given[1]) - 1, int(given[0]) - 1)
        if nearest_patch(truth, spectrum) != named:
            problems.append(".cxf object %d: the reflectance of the patch in column %d, row %d beside the CMYK of the "
                            "reference row of COL %d, ROW %d" % (n, nearest_patch(truth, spectrum)[0] + 1,
                                                                 nearest_patch(truth, spectrum)[1] + 1, named[0] + 1,
                                                                 named[1] + 1))
    return problems[:8]


def outside_layout_problems(program, ports, env, home, data):
    """A pressSIGN job with a good reference: its own file and the profiling files, each row paired."""
    reference = data / "Chart" / "References" / "press.txt"
    reference.parent.mkdir(parents=True)
    reference.write_text(named_press_reference())
    job = chart_job(home, "File_Format=Bodoni Systems pressSIGN\nReference_File_Name=References/press.txt\nSave_Lab=1\n")
    stem, problems = measured_with_files(program, ports, env, job, data, (".txt", ".lab.txt") + PROFILING)
    if stem is None:
        return problems
    layout = cgats_table(pathlib.Path(stem + ".txt"))
    wanted = cgats_table(reference)
    if sorted(layout) != sorted(wanted) or any(layout[p].get(f) != wanted[p][f] for p in wanted for f in CMYK):
        problems.append("the pressSIGN file does not hold the reference's CMYK: %s" % list(layout.items())[:2])
    problems += pairs_reference_with(pathlib.Path(stem + ".cie"), reference, pathlib.Path(stem + ".lab.txt"))
    return problems


def main():
    program, simulator, mode = sys.argv[1:4]
    it8dump = sys.argv[4] if len(sys.argv) > 4 else None
    # The mode new files get; a replaced file keeps its own.
    os.umask(0o022)
    with bench.bench(simulator) as place:
        assert run.control(place.control, SHEET) == "ok"
        if mode in ("short_reference", "folder_reference"):
            problems = unfit_reference_problems(program, place.ports, place.env, place.home, place.data, mode)
        else:
            check = {"missing_reference": missing_reference_problems, "replaced_exports": replaced_exports_problems,
                     "dotted_job": dotted_job_problems,
                     "unnamed_reference": functools.partial(reference_by_name_problems, unnamed_reference_text(), it8dump),
                     "published_reference": functools.partial(reference_by_name_problems, published_reference_text(),
                                                              it8dump),
                     "word_reference": word_reference_problems,
                     "cromanet_word_reference": functools.partial(cromanet_problems, missing=False),
                     "cromanet_missing_reference": functools.partial(cromanet_problems, missing=True),
                     "cromanet_fifo_reference": cromanet_fifo_problems,
                     "cromanet_reference": functools.partial(cromanet_valid_problems, it8dump),
                     "cromanet_placed_reference": functools.partial(cromanet_placed_problems, it8dump),
                     "outside_layout_reference": outside_layout_problems}[mode]
            problems = check(program, place.ports, place.env, place.home, place.data)
    return bench.verdict(problems, "the %s runs ended as they should" % mode)


if __name__ == "__main__":
    sys.exit(main())
