#!/usr/bin/python3
"""Tessora starts under Xvfb with an empty HOME, shows its window and quits cleanly.

usage: startup_smoke.py <Tessora> <ScreenGrab> <screenshot.png>
"""
import configparser
import datetime
import os
import pathlib
import signal
import subprocess
import sys
import tempfile

XVFB = str(pathlib.Path(__file__).resolve().parents[1] / "support" / "xvfb.py")


def main():
    tessora, grab, screenshot = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("XDG_CONFIG_HOME", None)
        # One X server for both programs: Tessora in the background, then the grabber.
        script = f'"{tessora}" & pid=$!; "{grab}" "{screenshot}" 30; grabbed=$?; kill -TERM $pid; wait $pid; ' \
                 'code=$?; [ $grabbed -eq 0 ] || exit 90; exit $code'
        result = subprocess.run([sys.executable, XVFB, "1920x1080x24", "sh", "-c", script],
                                env=env, timeout=120, capture_output=True, text=True)
        if result.returncode != 0:
            print(result.stdout, result.stderr)
            print(f"exit code {result.returncode}")
            return 1
        base = pathlib.Path(home) / "Documents" / "Quenvari" / "Tessora"
        ini = configparser.ConfigParser()
        ini.optionxform = str
        ini.read(base / "Quenvari Tessora.ini")
        assert ini["General"]["Language"] == "en", dict(ini["General"])
        day = datetime.date.today().strftime("%Y-%m-%d")
        log = (base / "Log" / f"{day} MessageLog.txt").read_bytes().decode("latin-1")
        assert " - Starting Tessora - Language (Default): en\r\n" in log, log
        assert " - Tessora application exit code: 0\r\n" in log, log
        assert pathlib.Path(screenshot).stat().st_size > 10000
    print("started, showed its window, quit with 0; screenshot:", screenshot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
