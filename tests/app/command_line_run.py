#!/usr/bin/python3
"""A job given on the command line, on a fresh data folder, against the simulator's pvq unit: once the
instrument has connected the run leaves the job list by itself (nobody presses Next), measures, writes
its files and ends with exit code 0.

  spot         ten readings of the job's command list on the uncalibrated unit (calibrated first)
  chart        a one-page chart of 10 x 5 patches found by the unit's auto-positioning
  unwritable   the spot job whose output lies below a plain file: the save fails and the run ends with
               exit code 1 and an "ERROR" line, waiting on nobody

usage: command_line_run.py <Tessora> <simulator> spot|chart|unwritable
"""
import os
import pathlib
import signal
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import xvfb  # noqa: E402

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


def control(port, line):
    with socket.create_connection(("127.0.0.1", port)) as link:
        stream = link.makefile("rw")
        stream.write(line + "\n")
        stream.flush()
        return stream.readline().strip()


def lab_rows(path):
    """The data rows of a CGATS Lab file, split into fields."""
    text = path.read_text(errors="replace").split("BEGIN_DATA\n", 1)[-1].split("END_DATA")[0]
    return [line.split() for line in text.splitlines() if line.strip()]


def main():
    program, simulator, mode = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as home, xvfb.own_display("1366x768x24") as display:
        sim = subprocess.Popen(["/usr/bin/python3", simulator, "--port", "0", "--persona", "qmx-pvq"],
                               stdout=subprocess.PIPE, text=True)
        words = sim.stdout.readline().split()
        assert words and words[0] == "READY", words
        ports = dict(w.split("=", 1) for w in words[1:])
        data = pathlib.Path(home, "Documents", "Quenvari", "Tessora")
        if mode == "chart":
            # The sheet of 10 x 5 patches of 10 mm as the job describes it.
            assert control(int(ports["control"]), "chart 3000 500 1000 500 1000 1500 10 5 1") == "ok"
            job_text = CHART_JOB
        else:
            output = ""
            if mode == "unwritable":
                blocker = data / "blocker"
                blocker.parent.mkdir(parents=True)
                blocker.write_text("a file where the output's folder should be")
                output = "Output_File_Name=%s/S\n" % blocker
            job_text = SPOT_JOB.replace("OUTPUT", output)
        # The job is named after its file.
        job = os.path.join(home, "C.xml" if mode == "chart" else "S.xml")
        pathlib.Path(job).write_text(job_text)
        log = data / "Quenvari Tessora.log"
        env = dict(os.environ, HOME=home, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        run = subprocess.Popen([program, "IP:127.0.0.1:" + ports["tcp"], job], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")
        text = lambda: log.read_text(errors="replace") if log.exists() else ""
        try:
            printed = run.communicate(timeout=240)[0]
            code = run.returncode
        except subprocess.TimeoutExpired:
            run.send_signal(signal.SIGTERM)
            printed = run.communicate(timeout=60)[0]
            code = "none (stopped after 240 s)"
        finally:
            sim.kill()
            sim.wait()
        problems = []
        if mode == "unwritable":
            if code != 1:
                problems.append("exit code %s, not 1" % code)
            if not printed.startswith("ERROR\t"):
                problems.append("standard output %r, no ERROR line" % printed)
            if "Measurement=Failed" not in text():
                problems.append("the log does not say the measurement failed")
        else:
            if code != 0:
                problems.append("exit code %s" % code)
            if mode == "spot":
                if "Wizard_Step=Manual Measure" not in text():
                    problems.append("the run stayed on the job list")
                labs = [data / "Spot" / "Measurements" / "S.lab.txt"]
                expected = 10
            else:
                labs = sorted((data / "Chart" / "Measurements").glob("C-*.lab.txt"))
                expected = 50
            if len(labs) != 1 or not labs[0].exists():
                problems.append("Lab files: %s" % [str(p) for p in labs])
            else:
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
        if problems:
            print("measurement log:\n" + text())
            print("FAIL: " + "; ".join(problems))
            return 1
        print("the %s run ended as it should" % mode)
        return 0


if __name__ == "__main__":
    sys.exit(main())
