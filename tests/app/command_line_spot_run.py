#!/usr/bin/python3
"""A spot job given on the command line, on a fresh data folder, against the simulator's pvq unit:
once the instrument has connected the run leaves the job list by itself (nobody presses Next),
calibrates the uncalibrated unit instead of asking, measures the job's command list, writes its
files and ends with exit code 0. With --unwritable the job's output lies below a plain file: the
save fails and the run ends with exit code 1 and an "ERROR" line, waiting on nobody.

usage: command_line_spot_run.py <Tessora> <simulator> [--unwritable]
"""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import xvfb  # noqa: E402

JOB = """<Job>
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


def main():
    program, simulator = sys.argv[1:3]
    unwritable = "--unwritable" in sys.argv[3:]
    with tempfile.TemporaryDirectory() as home, xvfb.own_display("1366x768x24") as display:
        sim = subprocess.Popen(["/usr/bin/python3", simulator, "--port", "0", "--persona", "qmx-pvq"],
                               stdout=subprocess.PIPE, text=True)
        words = sim.stdout.readline().split()
        assert words and words[0] == "READY", words
        port = dict(w.split("=", 1) for w in words[1:])["tcp"]
        job = os.path.join(home, "S.xml")
        output = ""
        if unwritable:
            blocker = pathlib.Path(home, "Documents", "Quenvari", "Tessora", "blocker")
            blocker.parent.mkdir(parents=True)
            blocker.write_text("a file where the output's folder should be")
            output = "Output_File_Name=%s/S\n" % blocker
        pathlib.Path(job).write_text(JOB.replace("OUTPUT", output))
        log = pathlib.Path(home, "Documents", "Quenvari", "Tessora", "Quenvari Tessora.log")
        env = dict(os.environ, HOME=home, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        run = subprocess.Popen([program, "IP:127.0.0.1:" + port, job], env=env,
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
        lab = pathlib.Path(home, "Documents", "Quenvari", "Tessora", "Spot", "Measurements", "S.lab.txt")
        problems = []
        if unwritable:
            if code != 1:
                problems.append("exit code %s, not 1" % code)
            if not printed.startswith("ERROR\t"):
                problems.append("standard output %r, no ERROR line" % printed)
            if "Measurement=Failed" not in text():
                problems.append("the log does not say the measurement failed")
            if problems:
                print("measurement log:\n" + text())
                print("FAIL: " + "; ".join(problems))
                return 1
            print("the command-line spot run whose save failed ended with 1")
            return 0
        if code != 0:
            problems.append("exit code %s" % code)
        if "Wizard_Step=Manual Measure" not in text():
            problems.append("the run stayed on the job list")
        if not lab.exists():
            problems.append("no Lab file")
        else:
            data = [line.split() for line in lab.read_text(errors="replace").split("BEGIN_DATA\n", 1)[-1]
                    .split("END_DATA")[0].splitlines() if line.strip()]
            if len(data) != 10:
                problems.append("%d spots in the Lab file, not 10" % len(data))
            for fields in data:
                # SAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B DATE_MEASURED
                if not 0 <= float(fields[2]) <= 100:
                    problems.append("L* %s out of range" % fields[2])
        if problems:
            print("measurement log:\n" + text())
            print("FAIL: " + "; ".join(problems))
            return 1
        print("the command-line spot run measured ten spots and ended with 0")
        return 0


if __name__ == "__main__":
    sys.exit(main())
