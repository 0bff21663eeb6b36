#!/usr/bin/python3
"""Jobs named as people name them, each measured on the command line in turn: a job touches its own files
only. The jobs "A", "A-1" and "A.B" are run one after the other on the simulator's pvq unit, each asking for
every export (density, L*a*b*, XYZ, spectra) and the CxF file; after every run each file an earlier run left
in the measurements folder is still there with its bytes, and every run ends with 0.

  spot   three spot jobs of three readings each: a spot save writes its files under the job's whole name
         (and a dated copy); "A.B" is no "A" with the extension ".B", so job A's ".cxf" and exports stay
  chart  three chart jobs on one sheet of 10 x 5 patches, with a reference chart, so that their profiling
         files (".cie", ".CIE.txt", ".mxf") are written too

usage: command_line_own_files.py <Tessora> <simulator> spot|chart
"""
import hashlib
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import command_line_chart_exports as exports  # noqa: E402

JOBS = ("A", "A-1", "A.B")
EVERY_EXPORT = "Save_Density=1\nSave_Lab=1\nSave_XYZ=1\nSave_Spectral=1\nSave_CxF=1\n"

# The command-line bench's spot job of three readings, its exports asked for.
SPOT_JOB = run.SPOT_JOB.replace("M\nM\nM\nM\nM\nM\nM\nM\nM\nM\n", "M\nM\nM\n").replace("OUTPUT", "EXPORTS")


def job_file(home, mode, name):
    if mode == "spot":
        text = SPOT_JOB.replace("<JobName>S</JobName>", "<JobName>%s</JobName>" % name).replace("EXPORTS", EVERY_EXPORT)
    else:
        text = run.CHART_JOB.replace("<JobName>C</JobName>", "<JobName>%s</JobName>" % name).replace(
            "Illuminant=D50\n", "Illuminant=D50\nReference_File_Name=References/press.txt\n" + EVERY_EXPORT)
    path = pathlib.Path(home, name + ".xml")
    path.write_text(text)
    return str(path)


def checksums(folder):
    if not folder.is_dir():
        return {}
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest() for p in folder.iterdir() if p.is_file()}


def own_files(files, name, mode):
    """The files of that job's measurements among the names: its whole name, then (chart) the save's
    stamp, then a suffix."""
    if mode == "spot":
        return [f for f in files if f.startswith(name + ".") or f.startswith(name + "-2")]
    return [f for f in files if f.startswith(name + "-2")]


def main():
    program, simulator, mode = sys.argv[1:4]
    problems = []
    with bench.bench(simulator) as place:
        kind = "Spot" if mode == "spot" else "Chart"
        measurements = place.data / kind / "Measurements"
        if mode == "chart":
            assert run.control(place.control, exports.SHEET) == "ok"
            references = place.data / "Chart" / "References"
            references.mkdir(parents=True)
            (references / "press.txt").write_text(exports.named_press_reference())
        # What each run left, kept to be found whole after the later runs.
        left = {}
        for name in JOBS:
            job = job_file(place.home, mode, name)
            code, printed = run.run_program(program, ["IP:127.0.0.1:" + place.ports["tcp"], job], place.env,
                                            run.MEASURING_BOUND)
            if code != 0 or printed.strip():
                problems.append("job %s: exit code %s, standard output %r" % (name, code, printed))
                break
            now = checksums(measurements)
            for earlier, files in left.items():
                for file, digest in files.items():
                    if file not in now:
                        problems.append("the run of %s removed %s of job %s" % (name, file, earlier))
                    elif now[file] != digest:
                        problems.append("the run of %s rewrote %s of job %s" % (name, file, earlier))
            mine = {f: now[f] for f in own_files(now, name, mode)}
            wanted = [".lab.txt", ".xyz.txt", ".spd.txt", ".den.txt", ".cxf"]
            if mode == "chart":
                wanted += list(exports.PROFILING)
            missing = [suffix for suffix in wanted if not any(f.endswith(suffix) for f in mine)]
            if missing:
                problems.append("job %s wrote no %s: %s" % (name, missing, sorted(now)))
            left[name] = mine
    return bench.verdict(problems, "each of the %s jobs %s kept its own files whole" % (mode, ", ".join(JOBS)))


if __name__ == "__main__":
    sys.exit(main())
