"""A network unit installing a firmware package by itself.

The library copies the package to "\\tmp\\update\\Firmware_QMXvq.zip" (or "Firmware_Pivra_vq.zip")
and ends the session with "quit". With such an archive present, "quit" answers "OK", then the unit
reads the package's "Version.txt" ("<unit name>: major.minor[ b<beta>]" lines after the product
line), drops the link, takes no connection for the away time and comes back with the new versions:
"GV" names the new platform version and "GIV" the new unit versions. Without an archive "quit"
only answers "OK", and so does a "quit" after an archive that is already installed (the archive
stays in the file system). The transcript gets "update-installed <unit>=<version> ..." when it installs.

Control commands:
  updateaway <seconds>       how long the unit is away while it installs (default 3)
  updatemode normal          every unit the package names takes its version
  updatemode stale <n>       unit <n> (0 platform .. 3 sensing unit) keeps its old version
  updatemode transmission-b1 the transmission unit reports 6.00 b1 whatever the package says
"""
import io
import threading
import time
import zipfile

from .commands import command
from .control import control
from .personas import PERSONAS, Persona, _vq_units
from .unitfiles import fs_of

# A network unit whose platform firmware is too old to install packages by itself.
PERSONAS.setdefault("qmx-pvq-614", Persona(
    "qmx-pvq-614", "Zudiruv QMX Pvq", 614, conditions=True, units=_vq_units(platform=614, transmission=None),
    clock=True, clock_reply_with_ok=True, module_number="MN006014", apertures=(2, 6, 8)))

ARCHIVES = ("\\tmp\\update\\Firmware_QMXvq.zip", "\\tmp\\update\\Firmware_Pivra_vq.zip")
# Unit names of a package's "Version.txt" by the unit numbers of a persona's units.
PACKAGE_UNITS = {"Platform": 0, "Spectral Unit": 1, "Transmission Unit": 2, "Sensing Unit": 3}
# The link's close waits for the "OK" of "quit" to leave first.
DROP_DELAY_S = 0.2


def _state(instrument):
    state = getattr(instrument, "network_update", None)
    if state is None:
        state = instrument.network_update = {"away": 3.0, "mode": "normal", "stale": None}
    return state


def package_versions(archive):
    """Unit number -> version text of the package's "Version.txt"; empty when it has none."""
    try:
        with zipfile.ZipFile(io.BytesIO(archive)) as package:
            names = [n for n in package.namelist() if n.endswith("Version.txt")]
            if not names:
                return {}
            lines = package.read(names[0]).decode("utf-8", "replace").splitlines()
    except (zipfile.BadZipFile, OSError):
        return {}
    versions = {}
    for line in lines[1:]:
        name, colon, version = line.partition(":")
        if colon and name.strip() in PACKAGE_UNITS and version.strip():
            versions[PACKAGE_UNITS[name.strip()]] = version.strip()
    return versions


def _install(instrument, session, versions):
    state = _state(instrument)
    persona = instrument.persona.copy()
    for unit, version in versions.items():
        if state["mode"] == "stale" and state["stale"] == unit:
            continue
        persona.units[unit] = version
    if state["mode"] == "transmission-b1" and 2 in persona.units:
        persona.units[2] = "6.00 b1"
    platform = persona.units.get(0)
    if isinstance(platform, str) and platform.split():
        major, _, minor = platform.split()[0].partition(".")
        if major.isdigit() and minor.isdigit():
            persona.firmware = int(major) * 100 + int(minor)
    instrument.record("update-installed", *("%d=%s" % item for item in sorted(versions.items())))
    instrument.persona = persona
    instrument.away_until = time.monotonic() + state["away"]
    session.close()


@command("quit")
def quit_firmware(instrument, argument):
    files = fs_of(instrument)
    for path in ARCHIVES:
        archive = files.get(path)
        if archive is None:
            continue
        # The archive stays where it was put; the same archive is installed once.
        state = _state(instrument)
        if state.get("installed") == archive:
            break
        state["installed"] = archive
        session = instrument.session
        if session is not None:
            timer = threading.Timer(DROP_DELAY_S, _install, args=(instrument, session, package_versions(archive)))
            timer.daemon = True
            timer.start()
        break
    return ["OK"]


@control("updateaway")
def _update_away(sim, args):
    _state(sim.instrument)["away"] = float(args[0])


@control("updatemode")
def _update_mode(sim, args):
    state = _state(sim.instrument)
    state["mode"] = args[0]
    state["stale"] = int(args[1]) if args[0] == "stale" else None
