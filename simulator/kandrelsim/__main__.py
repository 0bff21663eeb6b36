"""Command line of the simulator; prints one READY line naming its endpoints, then serves."""
import argparse
import os
import signal
import sys
import tempfile
import threading

from . import (autopositioning, bootmanager, calibrationcommands, cameracommands, control,  # noqa: F401
               headcommands, identitycommands, logcommands, measurecommands, networkupdate, scancommands, servicecommands,
               tablecommands, transports, unitfiles)  # (importing registers their commands)
from . import sensingunitcommands  # noqa: F401 (registers the sensing unit's commands)
from .headcommands import OPERATOR_SHEET_TOP, seat_operator
from .instrument import PACKETS, Instrument

try:
    from . import mqttunit  # noqa: F401 (registers the unit's MQTT side; needs python3-paho-mqtt)
except ImportError:
    mqttunit = None


PACKETS.update(unitfiles.PACKETS)
PACKETS.update(bootmanager.PACKETS)


class Simulator:
    def __init__(self, options):
        self.stop_requested = threading.Event()
        self.instrument = Instrument(options.persona)
        if options.operator:
            seat_operator(self.instrument, True)
        self.tcp, self.tcp_port = transports.tcp_server(self.instrument, options.host, options.port)
        self.pty = transports.PtyTransport(self.instrument) if options.pty else None
        self.usb_path = options.usb_socket or os.path.join(tempfile.mkdtemp(prefix="zudiruv-sim-"), "usb.sock")
        self.usb = transports.unix_server(self.instrument, self.usb_path)
        self.control = control.ControlServer(self, options.host, options.control_port)

    def ready_line(self):
        return "READY tcp=%d control=%d usb=%s pty=%s" % (
            self.tcp_port, self.control.port, self.usb_path, self.pty.path if self.pty else "-")


def main(argv=None):
    # A simulator outlives nothing that started it: a test or script killed outright (a time-out)
    # would otherwise leave it serving, and its load, for good. The parent is taken first, before
    # READY lets the starter go on (and perhaps end).
    parent = os.getppid()
    parser = argparse.ArgumentParser(prog="zudiruv-sim", description="Instrument simulator")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=9760, help="instrument TCP port (0 = any free port)")
    parser.add_argument("--control-port", type=int, default=0, help="control port (0 = any free port)")
    parser.add_argument("--usb-socket", help="Unix socket for the stand-in USB driver")
    parser.add_argument("--pty", action="store_true", help="also offer a pty as COM port")
    parser.add_argument("--persona", default="t100")
    parser.add_argument("--operator", action="store_true",
                        help="an operator at the table: the sheet's paper begins at y = %d, where every firmware's "
                             "insertion finds it, and the key is pressed whenever the table waits for a sheet"
                             % OPERATOR_SHEET_TOP)
    options = parser.parse_args(argv)
    sim = Simulator(options)
    signal.signal(signal.SIGTERM, lambda *_: sim.stop_requested.set())
    print(sim.ready_line(), flush=True)
    try:
        while not sim.stop_requested.wait(0.5):
            if os.getppid() != parent:
                break
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
