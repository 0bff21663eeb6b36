"""Service commands of the simulated instrument: what the service report asks of a unit.

  CREATE_SERVICE_INFO=1   the unit's basic data, one line each, then "END OF REPORT"
  CREATE_SERVICE_INFO     builds the extended service archive "\\SYS\\TEMP\\SERVICE.ZIP": progress
                          lines, "Path=<unit path>", then "OK" ("STOP" ends it early with "ERROR")
  GET_TEMPERATURE, GET_HUMIDITY, GET_SD_CAPACITY, GET_WIFI_STATE, GET_WIFI_ID, GET_WIFI_FIRMWARE,
  MEASURE_V=1             the handheld unit's sensors, each a few lines and "OK"
  GLL, X7                 the handheld unit's lamp and correction blocks, ending "OK"
  GPVK, GPV5, TGPVK, TGPV5  potentiometer values of the spectral / transmission unit
  C6=2                    the reference-white slider: "C6-2=<position>,<hall1>,<hall2>"
                          (0 home, 1 calibration position, 2 not inserted)
  M8                      a reading the unit keeps for itself, answered "OK"
  L2=<n>,<rate>           the wheel test: <n> blocks "TB<k>" whose raw counts 2, 5 and 6 carry the
                          wheel position and the two hall sensors (k = 1 .. n)
  GC3                     the modular unit parks its head
  zudiruv_ls              the current folder's file names, one a line, then "OK"

Control lines:
  slider home|calibration|out   where the reference-white slider stands (home by default)
  debugfiles                    "\\SYS\\TEMP" holds DEBUG1.BIN, DEBUG1.LOG and DEBUGINFO.TXT
  extendedfail <ok|error|silent>  how the next extended report ends (default ok)
  wheelblocks <n>               the wheel test sends only <n> blocks, then waits for "STOP"
"""
from . import datablocks
from .commands import command
from .control import control
from .measurecommands import sensor_counts
from .personas import PERSONAS, Persona, _vq_units
from .unitfiles import fs_of

SLIDER_REPLIES = {"home": "C6-2=0,%d,%d" % (512, 498), "calibration": "C6-2=1,%d,%d" % (131, 874),
                  "out": "C6-2=2,0,0"}
EXTENDED_PATH = "\\SYS\\TEMP\\SERVICE.ZIP"
DEBUG_TEXT = b"Debug log of the unit\r\nboot count=17\r\nlast error=none\r\n"

# A network unit whose firmware has every part of the service report: basic data, pot values of both
# units and the extended report.
PERSONAS.setdefault("qmx-pvq-730", Persona(
    "qmx-pvq-730", "Zudiruv QMX Pvq", 730, conditions=True,
    units=_vq_units(platform=730, spectral=712, transmission=610), clock=True, clock_reply_with_ok=True,
    module_number="MN007030", apertures=(2, 6, 8)))


def _state(instrument):
    state = getattr(instrument, "service", None)
    if state is None:
        state = instrument.service = {"slider": "home", "extended": "ok", "wheel_blocks": None}
    return state


@command("CREATE_SERVICE_INFO", argument=r"(=1)?")
def create_service_info(instrument, argument):
    if argument == "=1":
        p = instrument.persona
        return ["Model: %s" % p.model, "Serial number: %s" % p.serial_number,
                "Operating hours: 1234", "Lamp hours: 567", "END OF REPORT"]
    if argument:
        return ["ERROR"]
    return _extended_report(instrument)


def _extended_report(instrument):
    ending = _state(instrument)["extended"]
    _state(instrument)["extended"] = "ok"
    fs_of(instrument).put(EXTENDED_PATH, b"PK\x05\x06" + bytes(18))
    yield "Collecting service data"
    yield "Path=" + EXTENDED_PATH
    if ending == "silent":
        return
    yield "ERROR" if ending == "error" else "OK"


_SENSOR_REPLIES = {
    "GET_TEMPERATURE": ["Temperature sensor 1: 31.5 C", "Temperature sensor 2: 29.8 C"],
    "GET_HUMIDITY": ["Humidity: 41%"],
    "GET_SD_CAPACITY": ["3977216000 Bytes"],
    "GET_WIFI_STATE": ["WIFI: on", "Connected: no"],
    "GET_WIFI_ID": ["00:1F:7B:12:34:56"],
    "GET_WIFI_FIRMWARE": ["2.4.1"],
    "MEASURE_V=1": ["V Battery=4.12 V", "V Lamp=5.02 V"],
    "GLL": ["GLL=1523,1498", "Lamp hours=118"],
    "X7": ["X7=0,0,0"],
    "GPVK": ["GPVK=112,97,130"],
    "GPV5": ["GPV5=88,91"],
    "TGPVK": ["TGPVK=120,101,99"],
    "TGPV5": ["TGPV5=77,80"],
}


def _fixed(lines):
    return lambda instrument, argument: ["ERROR"] if argument else lines + ["OK"]


for _word, _lines in _SENSOR_REPLIES.items():
    command(_word)(_fixed(_lines))


@command("C6=2")
def slider(instrument, argument):
    return [SLIDER_REPLIES[_state(instrument)["slider"]]]


@command("M8")
def kept_reading(instrument, argument):
    return ["OK"]


@command("GC3")
def park(instrument, argument):
    return ["OK"]


@command("L2=")
def wheel_test(instrument, argument):
    try:
        count = int(argument.split(",")[0])
    except ValueError:
        return ["ERROR"]
    return _wheel_blocks(instrument, count)


def _wheel_blocks(instrument, count):
    limit = _state(instrument)["wheel_blocks"]
    for k in range(1, min(count, limit if limit is not None else count) + 1):
        counts = sensor_counts(instrument, [0.5] * 41)
        counts[2] = (k * 37) % 360
        counts[5] = 500 + (k * 13) % 101
        counts[6] = 300 + (k * 7) % 53
        yield datablocks.tb_block(counts, instrument.persona.model_code, k)


@command("zudiruv_ls")
def list_names(instrument, argument):
    fs = fs_of(instrument)
    parts = fs.resolve(fs.current)
    if parts is None:
        return ["ERROR"]
    _, files = fs.children(parts)
    return [name for name, _, _ in files] + ["OK"]


@control("slider")
def _slider(sim, args):
    if args[0] not in SLIDER_REPLIES:
        raise ValueError("slider takes home, calibration or out")
    _state(sim.instrument)["slider"] = args[0]


@control("debugfiles")
def _debug_files(sim, args):
    fs = fs_of(sim.instrument)
    fs.put("\\SYS\\TEMP\\DEBUG1.BIN", DEBUG_TEXT)
    fs.put("\\SYS\\TEMP\\DEBUG1.LOG", b"log\r\n")
    fs.put("\\SYS\\TEMP\\DEBUGINFO.TXT", b"info\r\n")


@control("wheelblocks")
def _wheel_limit(sim, args):
    _state(sim.instrument)["wheel_blocks"] = int(args[0])


@control("extendedfail")
def _extended_fail(sim, args):
    if args[0] not in ("ok", "error", "silent"):
        raise ValueError("extendedfail takes ok, error or silent")
    _state(sim.instrument)["extended"] = args[0]
