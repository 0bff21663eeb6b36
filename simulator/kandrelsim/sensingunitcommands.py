"""The sensing unit (camera head) of a pvq unit: the check of its camera positioning on an inserted
target and its two calibrations.

"apcmp=<w>,<h>" compares where the camera finds the target of w x h mm with where the table puts it;
the unit answers its report lines and "OK". The fifth and sixth lines hold the deviations (blank
separated integers, at most 6 when the unit is calibrated). "CSU=1,1" (base calibration) and "CSU=2,1"
(additional height) arrive without a line end: the unit takes them once the link has been idle for a
moment (see commands.bare_command), works for a while and answers "OK".

Control lines:
  apcmp <line>|<line>|...    the report lines before "OK" (blanks inside a line are kept, single);
                             "apcmp ERROR" answers "ERROR", "apcmp none" answers nothing
  csu <delay ms> [OK|ERROR]  how long a calibration takes and how it ends (default 0 OK)
"""
from .commands import bare_command, command
from .control import control

DEFAULT_REPORT = ["APCMP", "TARGET FOUND", "MARKERS 4", "DEVIATION X Y Z", "1 2 3", "6 6"]


def _state(instrument):
    if not hasattr(instrument, "sensing_unit"):
        instrument.sensing_unit = {"report": list(DEFAULT_REPORT), "delay_ms": 0, "answer": "OK"}
    return instrument.sensing_unit


@command("apcmp=", argument=r"\d+,\d+")
def compare_positioning(instrument, argument):
    report = _state(instrument)["report"]
    if report == ["none"]:
        return []
    if report == ["ERROR"]:
        return ["ERROR"]
    return list(report) + ["OK"]


@bare_command("CSU=", argument=r"[12],1")
def calibrate_sensing_unit(instrument, argument):
    state = _state(instrument)
    session = instrument.session
    if state["delay_ms"] > 0 and session is not None and session.cancel.wait(state["delay_ms"] / 1000.0):
        instrument.record("cancelled", "CSU=" + argument)
        return []
    return [state["answer"]]


@control("apcmp")
def _apcmp(sim, args):
    _state(sim.instrument)["report"] = " ".join(args).split("|")


@control("csu")
def _csu(sim, args):
    state = _state(sim.instrument)
    state["delay_ms"] = int(args[0])
    answer = args[1] if len(args) > 1 else "OK"
    if answer not in ("OK", "ERROR"):
        raise ValueError("answer must be OK or ERROR")
    state["answer"] = answer
