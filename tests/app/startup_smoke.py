#!/usr/bin/python3
"""Tessora starts under Xvfb with an empty HOME, shows its window and quits cleanly on SIGTERM (a
desktop session's end). (A job file that is not there opens no box: see command_line_start.py.)

usage: startup_smoke.py <Tessora> <ScreenGrab> <screenshot.png>
"""
import configparser
import datetime
import os
import pathlib
import subprocess
import sys
import tempfile

XVFB = str(pathlib.Path(__file__).resolve().parents[1] / "support" / "xvfb.py")


def run(tessora, grab, screenshot, arguments):
    """Starts Tessora, waits for something on the screen, photographs it and sends SIGTERM.
    Returns the folder of its settings and logs (in a HOME kept until the caller is done)."""
    home = tempfile.TemporaryDirectory()
    env = dict(os.environ, HOME=home.name)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("XDG_CONFIG_HOME", None)
    # One X server for both programs: Tessora in the background, then the grabber.
    script = f'"{tessora}" {arguments} & pid=$!; "{grab}" "{screenshot}" 30; grabbed=$?; kill -TERM $pid; ' \
             'wait $pid; code=$?; [ $grabbed -eq 0 ] || exit 90; exit $code'
    result = subprocess.run([sys.executable, XVFB, "1920x1080x24", "sh", "-c", script],
                            env=env, timeout=120, capture_output=True, text=True)
    assert result.returncode == 0, (arguments, result.returncode, result.stdout, result.stderr)
    assert pathlib.Path(screenshot).stat().st_size > 10000
    return home, pathlib.Path(home.name) / "Documents" / "Quenvari" / "Tessora"


def message_log(base):
    day = datetime.date.today().strftime("%Y-%m-%d")
    return (base / "Log" / f"{day} MessageLog.txt").read_bytes().decode("latin-1")


def main():
    tessora, grab, screenshot = sys.argv[1:4]
    home, base = run(tessora, grab, screenshot, "")
    with home:
        ini = configparser.ConfigParser()
        ini.optionxform = str
        ini.read(base / "Quenvari Tessora.ini")
        assert ini["General"]["Language"] == "en", dict(ini["General"])
        # The session's end stores the window's place as a Quit does.
        assert "MainWindowGeometry" in ini["Geometry"], ini.sections()
        log = message_log(base)
        assert " - Starting Tessora - Language (Default): en\r\n" in log, log
        assert " - Tessora application exit code: 0\r\n" in log, log
    print("started, showed its window, quit with 0; screenshot:", screenshot)

    return 0


if __name__ == "__main__":
    sys.exit(main())
