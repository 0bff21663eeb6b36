"""What an instrument says about itself and how it is set up: identification ("GV", "GIV", "GSN",
"GMN", "GET_MAC"), the parameter blocks ("C1", "C7", "C9", "X3", "X4", "X5=0", "X5", "CRC_SEND"),
parameters ("V<n>=<v>"), measuring mode ("C3", "T<n>", "R"), measurement condition ("SMC=", "GMC"),
aperture ("GA", parameter 79) and the clock ("GT", "AST=").

Queries the library reads as one line ("GV", "GSN", "GMN", "C3", "GA", "GMC", "GET_MAC" and "GT"
of most models) are answered with that line alone; blocks and settings end with "OK".
"""
import binascii
import time

from . import measurecommands
from .commands import command
from .control import control
from .personas import UNIT_NAMES

APERTURE = 79
CLOCK_FORMAT = "%02d:%02d:%02d %02d.%02d.%04d"


def _defaults(p):
    """The persona's stored parameters as the instrument lists them, by number."""
    x0, x1, y0, y1 = measurecommands.Optics().white_tile
    tx0, tx1, ty0, ty1 = measurecommands.Optics().translucency_tile
    values = {
        1: "1500", 2: "10", 3: "600", 7: "300", 8: "2", 16: "0", 17: "2", 18: "1", 19: "1", 23: "1",
        30: "100", 31: "100", 32: str(p.table_max_x), 33: str(p.table_max_y),
        34: str((x0 + x1) // 2), 35: str((y0 + y1) // 2),  # the table's white reference: the white tile
        36: "0", 37: "0", 38: "1",
        51: str((tx0 + tx1) // 2), 52: str((ty0 + ty1) // 2),  # the translucency white
        57: "1",
        65: "0.0", 66: "0.0", 67: "0.0", 68: "0.0", 70: "300.0", 71: "3.5", 72: "0.0", 73: "0.0",
        74: "0.0", 75: "0.0", 76: "0.0", 77: "0.0", 78: "1", 80: "1", 81: "0.01", 82: "0.02", 83: "0.03",
        85: "0", 86: "1.0", 87: "1", 93: " " + p.serial_number,
        101: "0", 102: "0", 110: str(min(p.apertures)), 111: str(max(p.apertures)), 163: "0", 164: "0",
        170: "0.0", 171: "844.0", 172: "-4.44", 173: "0.0", 174: "84.4", 175: "-0.444", 203: "0",
        APERTURE: str(max(p.apertures)),
    }
    # The pixel/wavelength calibration is the one the simulated sensor uses, so that a library that
    # takes the unit's own parameters turns its readings into the chart's spectra.
    for number, coefficient in zip((90, 91, 92), measurecommands.optics_of(p).coefficients):
        values[number] = repr(float(coefficient))
    return values


C1 = (1, 2, 3, 7, 8, 16, 17, 18, 19, 23, 30, 31, 32, 33, 34, 35, 36, 37, 38, 51, 52, 57, 65, 66, 67, 68,
      70, 71, 72, 73, 74, 75, 76, 77, 78, 80, 81, 82, 83, 85, 86, 87, 90, 91, 92, 93)
C7 = (110, 111, 163, 164, 170, 171, 172, 173, 174, 175, 203)
C9_FIRST = (101, 102)


class IdentityState:
    """Settings that commands change, for the persona they started from."""

    def __init__(self, persona):
        self.persona_name = persona.name
        self.parameters = _defaults(persona)
        self.mode = "R" if persona.reflection else "T"
        self.condition = 1
        self.clock_offset = 0  # seconds the instrument's clock runs ahead of the host's


def state_of(instrument):
    state = getattr(instrument, "identity", None)
    if state is None or state.persona_name != instrument.persona.name:
        state = instrument.identity = IdentityState(instrument.persona)
        state.clock_offset = getattr(instrument, "clock_offset", 0)
    return state


def _version(v):
    return v if isinstance(v, str) else "%d.%02d" % (v // 100, v % 100)


def _listing(state, numbers):
    return ["V%d=%s" % (n, state.parameters[n]) for n in numbers]


# ---- identification ----

@command("GV")
def get_version(instrument, argument):
    p = instrument.persona
    if p.spectral_unit_missing:
        return ["ERROR 1"]
    if p.boot_manager:
        return [p.version_line, "Version " + _version(p.firmware)]
    return [p.version_line]


@command("GIV")
def get_unit_versions(instrument, argument):
    p = instrument.persona
    if not p.units:
        return ["ERROR"]
    lines = []
    for number, name in enumerate(UNIT_NAMES):
        if number in p.units:
            lines.append("%s ver: %s" % (name, _version(p.units[number])))
        else:
            lines.append("%s not connected" % name)
    return lines + ["OK"]


@command("GSN")
def get_serial_number(instrument, argument):
    return ["GSN=" + instrument.persona.serial_number]


@command("GMN")
def get_module_number(instrument, argument):
    return ["GMN=" + instrument.persona.module_number]


@command("GET_MAC")
def get_mac(instrument, argument):
    return [instrument.persona.mac]


# ---- parameters ----

@command("V", argument=r"[0-9]+=.*")
def set_parameter(instrument, argument):
    number, equals, value = argument.partition("=")
    if not number.isdigit() or not equals:
        return ["ERROR"]
    state = state_of(instrument)
    if int(number) == APERTURE:
        if not value.isdigit() or int(value) not in instrument.persona.apertures:
            return ["ERROR"]
    instrument.parameters[int(number)] = value
    state.parameters[int(number)] = value
    return ["OK"]


@command("C1")
def list_c1(instrument, argument):
    state = state_of(instrument)
    p = instrument.persona
    # Table units of firmware before 2.00 report their measuring mode in this block, not through "C3".
    mode = [_mode_line(state)] if p.model_code != 50 and p.firmware < 200 else []
    return mode + _listing(state, C1) + ["OK"]


@command("C7")
def list_c7(instrument, argument):
    return _listing(state_of(instrument), C7) + ["OK"]


@command("C9")
def list_c9(instrument, argument):
    state = state_of(instrument)
    return _listing(state, C9_FIRST) + ["OK"] + _listing(state, C7[4:]) + ["OK"]


@command("CRC_SEND")
def parameter_checksum(instrument, argument):
    if not instrument.persona.parameter_checksum:
        return ["ERROR"]
    state = state_of(instrument)
    text = ";".join("%d=%s" % item for item in sorted(state.parameters.items()))
    return ["%05X" % (binascii.crc32(text.encode("latin-1")) & 0xFFFFF), "OK"]


def _white_table(prefix, title, value_at):
    lines = [title]
    for nm in range(380, 790, 10):
        lines.append("%sW%d=%.4f" % (prefix, nm, value_at(nm)))
    return lines + ["OK"]


@command("X3")
def reflection_white(instrument, argument):
    # The stored standard is the white tile the unit calibrates on, so readings come out right.
    value = measurecommands.state_of(instrument).optics.white_reflectance
    return _white_table("R", "White standard reflection", lambda nm: value)


@command("X4")
def transmission_white(instrument, argument):
    # Transmission units calibrate on the open beam, which passes everything.
    return _white_table("T", "White standard transmission", lambda nm: measurecommands.OPEN_BEAM)


@command("X5=0")
def correction_flags(instrument, argument):
    p = instrument.persona
    return ["V109=%d" % p.correction_flags, "BP_CRC=%d" % p.correction_checksum, "OK"]


@command("X5")
def correction_coefficients(instrument, argument):
    lines = []
    for nm in range(380, 790, 10):
        for j in range(7):
            # The simulated sensor has no systematic error: every term is zero.
            lines.append("BP%d_%d=%f" % (nm, j, 0.0))
    return lines + ["OK"]


# ---- measuring mode, condition, aperture ----

def _mode_line(state):
    return "R 0" if state.mode == "R" else "T 1"


@command("C3")
def measuring_mode(instrument, argument):
    return [_mode_line(state_of(instrument))]


@command("T", argument=r"[0-9]*")
def to_transmission(instrument, argument):
    if argument and not argument.isdigit():
        return ["ERROR"]
    if not instrument.persona.transmission:
        return ["ERROR"]
    state_of(instrument).mode = "T"
    return ["OK"]


@command("R")
def to_reflection(instrument, argument):
    if argument or not instrument.persona.reflection:
        return ["ERROR"]
    state_of(instrument).mode = "R"
    return ["OK"]


@command("SMC=")
def set_condition(instrument, argument):
    if not instrument.persona.conditions or not argument.isdigit() or int(argument) > 3:
        return ["ERROR"]
    state_of(instrument).condition = int(argument)
    return ["OK"]


@command("GMC")
def get_condition(instrument, argument):
    if not instrument.persona.conditions:
        return ["ERROR"]
    return ["Measurement Condition = M%d" % state_of(instrument).condition]


@command("GA")
def get_aperture(instrument, argument):
    return ["Aperture=%s" % state_of(instrument).parameters[APERTURE]]


# ---- clock ----

@command("GT")
def get_time(instrument, argument):
    p = instrument.persona
    if not p.clock:
        return ["ERROR"]
    t = time.localtime(time.time() + state_of(instrument).clock_offset)
    lines = ["GT=" + CLOCK_FORMAT % (t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday, t.tm_mon, t.tm_year)]
    return lines + ["OK"] if p.clock_reply_with_ok else lines


@command("AST=")
def set_time(instrument, argument):
    if not instrument.persona.clock:
        return ["ERROR"]
    try:
        wall = time.mktime(time.strptime(argument, "%H:%M:%S %d.%m.%Y"))
    except ValueError:
        return ["ERROR"]
    state_of(instrument).clock_offset = round(wall - time.time())
    return ["OK"]


@control("clock")
def _clock(sim, args):
    """clock <seconds>: the instrument's clock runs that far ahead of the host's (negative: behind)."""
    sim.instrument.clock_offset = int(args[0])
    state_of(sim.instrument).clock_offset = int(args[0])


@control("serial")
def _serial(sim, args):
    """serial <text>: the unit's serial number as "GSN" and parameter 93 report it, from now on
    (any text, also one no folder may be named after, such as "../x")."""
    instrument = sim.instrument
    with instrument.lock:
        instrument.persona = instrument.persona.copy()
        instrument.persona.serial_number = args[0]
        state_of(instrument).parameters[93] = " " + args[0]

