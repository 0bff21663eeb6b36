#!/usr/bin/python3
"""Tessora, connected to a network instrument, loses the instrument and then its display (a desktop
session that ends): Qt says "The X11 connection broke" and ends the program with exit(1). The
program must end with that status, not die in its teardown, whatever the time between the two, and
the instrument library's reports of the close never reach its standard error. An instrument that is
still there when only the display goes hears the session's close.

usage: lost_display_exit.py <Tessora> <simulator> [gap seconds ...]
"""
import pathlib
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
sys.path.insert(0, str(HERE))
import xvfb  # noqa: E402
from instrument_connection_smoke import Simulator, message_log, program_environment, wait_for  # noqa: E402

PERSONA = "qmx-pvq"  # a network unit that measures several conditions at once: its close sends "V154=0"


def run(tessora, simulator, gap):
    """Kills the simulator, then `gap` seconds later the X server (None: only the X server)."""
    with tempfile.TemporaryDirectory() as home:
        sim = Simulator(simulator, PERSONA, home)
        server, display = xvfb.start_server("1366x768x24")
        program = None
        try:
            env = program_environment(home, display)
            program = subprocess.Popen([tessora, f"IP:127.0.0.1:{sim.tcp}"], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            assert wait_for(lambda: "Model=" in message_log(home), 90), message_log(home)
            # The instrument's log state is the connection's last question: then the program is idle.
            assert wait_for(lambda: "LOG" in sim.commands(), 60), sim.commands()
            connected = len(sim.commands())
            if gap is not None:
                sim.kill()
                time.sleep(gap)
            server.kill()
            server.wait()
            try:
                code = program.wait(timeout=120)
            except subprocess.TimeoutExpired:
                program.kill()
                raise AssertionError(f"gap {gap}: Tessora did not end after its display")
            errors = program.stderr.read()
            # Qt's own way out, not some other end.
            assert "X11 connection broke" in errors, (gap, code, errors)
            assert code in (0, 1), (gap, code, errors)
            # The link is closed while the library has a handler to tell: nothing of its close (the
            # closing command that fails on a unit already gone) reaches the standard error.
            assert "(Kandrel)" not in errors, (gap, errors)
            if gap is None:
                assert wait_for(lambda: "V154=0" in sim.commands()[connected:], 30), sim.commands()[connected:]
            return code
        finally:
            if program and program.poll() is None:
                program.kill()
                program.wait()
            if server.poll() is None:
                server.kill()
                server.wait()
            sim.stop()


def main():
    tessora, simulator = sys.argv[1:3]
    gaps = [float(g) for g in sys.argv[3:]] or [0.0, 0.5, 1.0, None]
    for gap in gaps:
        what = "display only" if gap is None else f"gap {gap}"
        print(what, "exit status", run(tessora, simulator, gap), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
