"""The instrument's own log: its level and its files.

  LOG           "<level> - on" when the unit logs in detail (level above 3), else "<level> - off";
                then "OK"
  LOG=<level>   sets the level ("LOG=7" detailed, "LOG=3" normal), "OK"
  LOG=-1        deletes the unit's current log files (the level stays), "OK"

Any other argument is refused with "ERROR"; a refusal of a single command comes from the control
line "refuse LOG=3" or the fault "error". Control line "loglevel <n>" sets the level the unit
starts with (3 by default); "logstate" answers "<level> <deletions>".
"""
from .commands import command
from .control import control

DEFAULT_LEVEL = 3
DETAILED_ABOVE = 3


def _state(instrument):
    state = getattr(instrument, "log_state", None)
    if state is None:
        state = instrument.log_state = {"level": DEFAULT_LEVEL, "deletions": 0}
    return state


@command("LOG")
def log_level(instrument, argument):
    if argument:
        return ["ERROR"]
    level = _state(instrument)["level"]
    return ["%d - %s" % (level, "on" if level > DETAILED_ABOVE else "off"), "OK"]


@command("LOG=", argument=r"-1|[0-9]")
def set_log(instrument, argument):
    state = _state(instrument)
    if argument == "-1":
        state["deletions"] += 1
    else:
        state["level"] = int(argument)
    return ["OK"]


@control("loglevel")
def _loglevel(sim, args):
    _state(sim.instrument)["level"] = int(args[0])


@control("logstate")
def _logstate(sim, args):
    state = _state(sim.instrument)
    return "%d %d\n" % (state["level"], state["deletions"])
