#!/usr/bin/python3
"""A spot job given on the command line, on a fresh data folder, against the simulator's pvq unit:
once the instrument has connected the run leaves the job list by itself (nobody presses Next) and
starts the job's command list.

usage: command_line_spot_run.py <Tessora> <simulator>
"""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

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
</ZudiruvTarget>
 <CommandList>DOWN
M
M
UP
</CommandList>
</Job>
"""


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return predicate()


def main():
    program, simulator = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as home, xvfb.own_display("1366x768x24") as display:
        sim = subprocess.Popen(["/usr/bin/python3", simulator, "--port", "0", "--persona", "qmx-pvq"],
                               stdout=subprocess.PIPE, text=True)
        words = sim.stdout.readline().split()
        assert words and words[0] == "READY", words
        port = dict(w.split("=", 1) for w in words[1:])["tcp"]
        job = os.path.join(home, "S.xml")
        pathlib.Path(job).write_text(JOB)
        log = pathlib.Path(home, "Documents", "Quenvari", "Tessora", "Quenvari Tessora.log")
        env = dict(os.environ, HOME=home, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        run = subprocess.Popen([program, "IP:127.0.0.1:" + port, job], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = lambda: log.read_text(errors="replace") if log.exists() else ""
        try:
            connected = wait_for(lambda: "Device connected" in text(), 120)
            left = connected and wait_for(lambda: "Wizard_Step=Manual Measure" in text(), 120)
        finally:
            if run.poll() is None:
                run.send_signal(signal.SIGTERM)
            try:
                run.wait(timeout=60)
            except subprocess.TimeoutExpired:
                run.kill()
                run.wait()
            sim.kill()
            sim.wait()
        if not connected or not left:
            print("measurement log:\n" + text())
            print("FAIL: " + ("no connection" if not connected else "the run stayed on the job list"))
            return 1
        print("the command-line run left the job list by itself")
        return 0


if __name__ == "__main__":
    sys.exit(main())
