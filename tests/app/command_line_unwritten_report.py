#!/usr/bin/python3
"""An output-control job given on the command line, judged against its reference on the simulator's pvq
unit, whose measurement goes to its own output path: where its PDF report would go lies a folder that
holds a file. The measurement is stored whole and the report's XML written, but the PDF cannot be: the
run ends by itself with exit code 1 and one "ERROR" line naming the job, the measurement kept, the PDF
not written and why; the folder keeps what it held.

usage: command_line_unwritten_report.py <Tessora> <simulator>
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_cut_run as cut  # noqa: E402
import command_line_run as runs  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path through command_line_run)


def problems_of(program, simulator):
    with bench.bench(simulator) as place:
        home, ports = place.home, place.ports
        job = runs.lay_job("report_passed", home, place.data, place.control)
        out = pathlib.Path(home, "out")
        blocker = out / "R.pdf"
        blocker.mkdir(parents=True)
        (blocker / "kept.txt").write_text("the folder's own file\n")
        text = pathlib.Path(job).read_text()
        pathlib.Path(job).write_text(text.replace("Illuminant=D50\n", "Illuminant=D50\nOutput_File_Name=%s/R\n" % out))
        code, printed = runs.run_program(program, ["IP:127.0.0.1:" + ports["tcp"], job], place.env,
                                         runs.MEASURING_BOUND)
        problems = bench.one_error_line(code, printed, [
            job, "The measurement %s is stored, but %s was not written: " % (out / "R.bin", blocker),
            "refers to a directory"])
        try:
            pages, rows, columns, measured = cut.read_native(out / "R.bin")
            if (pages, rows, columns, len(measured)) != (1, 10, 10, 100):
                problems.append("R.bin holds %d of %d x %d x %d patches" % (len(measured), pages, rows, columns))
        except (OSError, ValueError) as error:
            problems.append("the measurement is not whole: %s" % error)
        lab = out / "R.lab.txt"
        if not lab.is_file() or len(runs.lab_rows(lab)) != 100:
            problems.append("the Lab export is not whole: %s" % sorted(p.name for p in out.iterdir()))
        if not (out / "R.xml").is_file():
            problems.append("no report XML beside the measurement")
        if sorted(p.name for p in blocker.iterdir()) != ["kept.txt"]:
            problems.append("the folder in the PDF's place holds %s" % sorted(p.name for p in blocker.iterdir()))
        return problems


def main():
    program, simulator = sys.argv[1:3]
    return bench.verdict(problems_of(program, simulator), "the run ended as it should")


if __name__ == "__main__":
    sys.exit(main())
