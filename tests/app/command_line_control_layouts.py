#!/usr/bin/python3
"""An output-control job given on the command line, laid out for another program whose file this program
writes after the job's chart reference (DuPont Cromanet CS, Bodoni Systems pressSIGN), measured on the
simulator's pvq unit with the shipped chart as printed and judged against it: its measurement is stored
first, and whatever becomes of that file costs nothing of it, nor of the report.

  cromanet_reference  a chart reference of the layout's nine fields (SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M
                     CMYK_Y CMYK_K SECTION ROW COL): the run ends with 0 and nothing on its standard
                     output; beside the measurement lie its ".clb", its profiling files, the CxF the
                     report is made of and the report's PDF and XML.
  cromanet_fieldless_reference  the chart reference as the chart ships, without SECTION, ROW and COL, which
                     the report reads but the layout refuses: the measurement is stored whole
                     ("Measurement=OK" logged), its profiling files and its report written, and the run
                     ends by itself with 1 and one ERROR line naming the job, the measurement kept, the
                     ".clb" not written, the reference and the field it misses.
  cromanet_unwritable  the ".clb" of the job's own output path blocked by a folder of that name: the same,
                     the line naming the ".clb" and why it could not be written; the folder keeps what
                     it held.
  pressign_unwritable  the same for pressSIGN, whose file is the output path's ".txt".
  cromanet_fifo_reference  the chart reference is a FIFO nobody writes into: the run ends by itself before
                     it measures, with 1 and one ERROR line naming the FIFO, and stores nothing.

usage: command_line_control_layouts.py <Tessora> <simulator> <mode>
"""
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_cut_run as cut  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path through command_line_run)

CROMANET = "DuPont Cromanet CS"
PRESSIGN = "Bodoni Systems pressSIGN"
PROFILING = (".cie", ".CIE.txt", ".mxf")
CHART = runs.SOURCE / "resources" / "charts" / "References" / (runs.SHIPPED_CHART + ".txt")


def cromanet_reference():
    """The shipped chart's 100 patches with the layout's nine fields, each sample at the ROW and COL where
    the chart has it."""
    rows = []
    for fields in runs.lab_rows(CHART):
        sample = int(fields[0])
        cmyk = "\t".join(fields[2:6])
        rows.append("%d\t%s\t%s\t1\t%d\t%d\n" % (sample, fields[1], cmyk, (sample - 1) // 10 + 1, (sample - 1) % 10 + 1))
    return ("CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
            "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 100\nBEGIN_DATA\n" + "".join(rows) + "END_DATA\n")


def control_job(place, layout, reference, judged, output=None):
    """The output-control job laid out for `layout` whose chart reference is References/<reference>; judged
    against the chart as printed, or with `judged` False made the job's reference by its measurement."""
    job = runs.lay_job("report_passed" if judged else "control", place.home, place.data, place.control)
    text = pathlib.Path(job).read_text()
    lines = "File_Format=%s\n" % layout
    if output:
        lines += "Output_File_Name=%s\n" % output
    text = text.replace("Reference_File_Name=References/%s.txt\n" % runs.SHIPPED_CHART,
                        "Reference_File_Name=References/%s\n" % reference)
    pathlib.Path(job).write_text(text.replace("Illuminant=D50\n", "Illuminant=D50\n" + lines))
    return job


def stored_problems(stored, log_text):
    """Problems unless `stored` holds the page of 10 x 10 patches, every one measured, and the log says so."""
    problems = []
    try:
        pages, rows, columns, measured = cut.read_native(stored)
        if (pages, rows, columns, len(measured)) != (1, 10, 10, 100):
            problems.append("%s holds %d of %d x %d x %d patches" % (stored.name, len(measured), pages, rows, columns))
    except (OSError, ValueError) as error:
        problems.append("the measurement is not whole: %s" % error)
    if "Measurement=OK" not in log_text:
        problems.append("the measurement log does not say the measurement was stored")
    return problems


def layout_run(program, place, layout, reference_text, blocked=None):
    """Runs the job laid out for `layout` with its own output path out/R, its chart reference References/
    chart.txt of `reference_text` (the shipped one when None), and a folder holding a file where out/R
    plus `blocked` would go: its exit code, its standard output, the output folder and the reference."""
    out = pathlib.Path(place.home, "out")
    out.mkdir()
    if blocked:
        (out / ("R" + blocked)).mkdir()
        (out / ("R" + blocked) / "kept.txt").write_text("the folder's own file\n")
    references = place.data / "VLT" / "References"
    references.mkdir(parents=True, exist_ok=True)
    reference = references / "chart.txt"
    reference.write_text(reference_text if reference_text is not None else CHART.read_text())
    job = control_job(place, layout, reference.name, judged=True, output=out / "R")
    code, printed = runs.run_program(program, ["IP:127.0.0.1:" + place.ports["tcp"], job], place.env,
                                     runs.MEASURING_BOUND)
    return job, code, printed, out, reference


def written_problems(out, names):
    missing = [name for name in names if not (out / name).is_file()]
    return ["not written: %s of %s" % (missing, sorted(p.name for p in out.iterdir()))] if missing else []


# What a judged measurement laid out for another program gets beside its native file.
REPORTED = ("R.cie", "R.CIE.txt", "R.mxf", "R.cxf", "R.pdf", "R.xml")


def valid_problems(program, place):
    job, code, printed, out, _ = layout_run(program, place, CROMANET, cromanet_reference())
    problems = [] if code == 0 and not printed.strip() else ["exit code %s, standard output %r" % (code, printed)]
    problems += stored_problems(out / "R.bin", bench.log_text(place.data / "Quenvari Tessora.log"))
    return problems + written_problems(out, ("R.clb",) + REPORTED)


def unwritten_layout_problems(program, place, mode):
    """The layout's file not written, as its reference lacks the layout's fields or a folder stands in its
    place: all else written, and one ERROR line naming the measurement kept, that file and why."""
    layout, suffix = (PRESSIGN, ".txt") if mode.startswith("pressign") else (CROMANET, ".clb")
    fieldless = mode == "cromanet_fieldless_reference"
    # The layout's own reference where a folder keeps its file from being written.
    text = cromanet_reference() if mode == "cromanet_unwritable" else None
    job, code, printed, out, reference = layout_run(program, place, layout, text, None if fieldless else suffix)
    kept = "The measurement %s is stored, but %s was not written: " % (out / "R.bin", out / ("R" + suffix))
    why = [str(reference), "the field SECTION is missing"] if fieldless else ["directory"]
    problems = bench.one_error_line(code, printed, [job, kept] + why)
    problems += stored_problems(out / "R.bin", bench.log_text(place.data / "Quenvari Tessora.log"))
    problems += written_problems(out, REPORTED)
    if fieldless and (out / "R.clb").exists():
        problems.append("a .clb was written of a reference without the layout's fields")
    if not fieldless and sorted(p.name for p in (out / ("R" + suffix)).iterdir()) != ["kept.txt"]:
        problems.append("the folder in the layout file's place holds %s"
                        % sorted(p.name for p in (out / ("R" + suffix)).iterdir()))
    return problems


def fifo_reference_problems(program, place):
    """A chart reference that is a FIFO is refused before anything is measured, never waited on."""
    references = place.data / "VLT" / "References"
    references.mkdir(parents=True, exist_ok=True)
    reference = references / "fifo.txt"
    os.mkfifo(reference)
    job = control_job(place, CROMANET, reference.name, judged=False)
    code, printed = runs.run_program(program, ["IP:127.0.0.1:" + place.ports["tcp"], job], place.env,
                                     runs.MEASURING_BOUND)
    problems = bench.one_error_line(code, printed, [str(reference), "cannot be read"])
    measurements = place.data / "VLT" / "Measurements"
    stored = sorted(measurements.glob("P_Gloss-*")) if measurements.is_dir() else []
    if stored:
        problems.append("files stored of a job refused: %s" % [p.name for p in stored])
    return problems


def main():
    program, simulator, mode = sys.argv[1:4]
    with bench.bench(simulator) as place:
        if mode == "cromanet_reference":
            problems = valid_problems(program, place)
        elif mode == "cromanet_fifo_reference":
            problems = fifo_reference_problems(program, place)
        else:
            problems = unwritten_layout_problems(program, place, mode)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(main())
