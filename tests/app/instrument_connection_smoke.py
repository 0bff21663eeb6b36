#!/usr/bin/python3
"""Tessora connects to the instrument simulator over TCP, a pty (COM port) and the stand-in USB
driver, fills the footer, notices a killed simulator on TCP and says goodbye to the instrument when
it closes.

usage: instrument_connection_smoke.py <Tessora> <ScreenGrab> <simulator> <libftd2xx.so> <out folder>
"""
import configparser
import datetime
import os
import pathlib
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import xvfb  # noqa: E402


class Simulator:
    def __init__(self, simulator, persona, folder):
        self.usb = os.path.join(folder, "usb.sock")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", simulator, "--port", "0", "--pty", "--persona", persona, "--usb-socket", self.usb],
            stdout=subprocess.PIPE, text=True)
        words = self.process.stdout.readline().split()
        assert words and words[0] == "READY", words
        fields = dict(w.split("=", 1) for w in words[1:])
        self.tcp, self.control_port, self.pty = int(fields["tcp"]), int(fields["control"]), fields.get("pty")
        self.control = socket.create_connection(("127.0.0.1", self.control_port))
        self.reader = self.control.makefile("r")

    def commands(self):
        self.control.sendall(b"transcript\n")
        found = []
        for line in self.reader:
            line = line.rstrip("\n")
            if line == ".":
                break
            fields = line.split("\t")
            if fields[0] == "cmd" and len(fields) > 2:
                found.append(fields[2].replace("\\r", ""))
        return found

    def kill(self):
        self.process.kill()
        self.process.wait()

    def stop(self):
        if self.process.poll() is None:
            try:
                self.control.sendall(b"quit\n")
                self.process.wait(timeout=5)
            except Exception:
                self.process.kill()


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def message_log(home):
    day = datetime.date.today().strftime("%Y-%m-%d")
    path = pathlib.Path(home) / "Documents" / "Quenvari" / "Tessora" / "Log" / f"{day} MessageLog.txt"
    return path.read_bytes().decode("latin-1") if path.exists() else ""


def program_environment(home, display):
    """Settings of a first start in `home` (the instrument's baud rate set) and the environment
    that runs Tessora there on `display`."""
    base = pathlib.Path(home) / "Documents" / "Quenvari" / "Tessora"
    base.mkdir(parents=True)
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini["Zudiruv"] = {"Baudrate": "115200"}
    with open(base / "Quenvari Tessora.ini", "w") as f:
        ini.write(f)
    env = dict(os.environ, HOME=home, DISPLAY=display)
    env.pop("QT_QPA_PLATFORM", None)
    return env


def run(tessora, grab, simulator, ftd2xx, out, transport, persona, display):
    with tempfile.TemporaryDirectory() as home:
        sim = Simulator(simulator, persona, home)
        try:
            env = program_environment(home, display)
            if transport == "tcp":
                args = [f"IP:127.0.0.1:{sim.tcp}"]
            elif transport == "pty":
                args = ["Port:1"]
                env["KANDREL_COM1"] = sim.pty
            else:
                args = ["Port:0"]
                env.update(KANDREL_FTD2XX=ftd2xx, KANDREL_SIMFTDI_SOCKET=sim.usb,
                           KANDREL_SIMFTDI_DEVICES="Zudiruv Instrument")
            program = subprocess.Popen([tessora] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       text=True)
            assert wait_for(lambda: "Device connected" in message_log(home), 60), message_log(home)
            assert wait_for(lambda: "Model=" in message_log(home), 10), message_log(home)
            shot = os.path.join(out, f"tessora-{transport}-{persona}.png")
            subprocess.run([grab, shot, "20"], env=env, check=True)
            result = {"screenshot": shot}
            if transport == "tcp" and persona != "nox":
                killed = time.monotonic()
                sim.kill()
                # The status poll (every 1.5 s) notices it at its second write; only the poll writes this
                # line. The bound leaves a loaded machine room for late ticks.
                assert wait_for(lambda: "Check status: TCP connection lost" in message_log(home), 30), message_log(home)
                result["noticed after"] = round(time.monotonic() - killed, 2)
                assert result["noticed after"] < 15, result
            program.send_signal(signal.SIGTERM)
            code = program.wait(timeout=30)
            assert code == 0, (code, program.stderr.read())
            if sim.process.poll() is None:
                commands = sim.commands()
                tail = commands[-3:]
                result["last commands"] = tail
                assert "U" in tail, commands
                if persona == "nox":
                    assert tail[-2:] == ["U", "SCREEN_HOME"], commands
                else:
                    assert tail[-1] == "U", commands
            return result
        finally:
            sim.stop()


def main():
    tessora, grab, simulator, ftd2xx, out = sys.argv[1:6]
    with xvfb.own_display() as display:
        for transport, persona in (("tcp", "qmx-pvq"), ("pty", "t100"), ("usb", "t100"), ("tcp", "nox")):
            print(transport, persona, run(tessora, grab, simulator, ftd2xx, out, transport, persona, display))
    return 0


if __name__ == "__main__":
    sys.exit(main())
