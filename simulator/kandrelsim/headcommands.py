"""The unit's mechanics apart from the moves: the measuring head lowered and raised, the table's
reset and the status light.

  "D"       lowers the head onto the sheet
  "U"       raises it
  "RESET"   the table drives its transport back to the reference, which it counts as y = 500 (x stays);
            the program takes y = 500 after it and moves the sheet out from there
  "LS=<n>"  the status light shows state n (the continuous modes send 1 and then 3); anything but a
            number is refused

Control line:
  mechanics                 answers "head=<up|down> light=<n> x=<x> y=<y>" (light -1: never set)
"""
import re

from .commands import command
from .control import control
from .tablecommands import table_of

RESET_Y = 500
_LIGHT = re.compile(r"\d+")


@command("D")
def head_down(instrument, argument):
    instrument.head_lowered = True
    return ["OK"]


@command("U")
def head_up(instrument, argument):
    instrument.head_lowered = False
    return ["OK"]


@command("RESET")
def table_reset(instrument, argument):
    table = table_of(instrument)
    table.y = min(RESET_Y, table.max_y)
    return ["OK"]


@command("LS=")
def status_light(instrument, argument):
    if not _LIGHT.fullmatch(argument):
        return ["ERROR"]
    instrument.status_light = int(argument)
    return ["OK"]


@control("mechanics")
def _mechanics(sim, args):
    instrument = sim.instrument
    table = table_of(instrument)
    return "head=%s light=%d x=%d y=%d\n" % ("down" if getattr(instrument, "head_lowered", False) else "up",
                                             getattr(instrument, "status_light", -1), table.x, table.y)
