"""The unit's mechanics apart from the moves: the measuring head lowered and raised, the table's
reset and the status light.

  "D"       lowers the head onto the sheet
  "U"       raises it
  "RESET"   the table drives its transport back to the reference, which it counts as y = 500 (x stays);
            the program takes y = 500 after it and moves the sheet out from there; with an operator
            (--operator) the key is pressed after five key queries
  "LS=<n>"  the status light shows state n (the continuous modes send 1 and then 3); anything but a
            number is refused

Control lines:
  operator <0|1>            seats an operator at the table (as --operator does) or sends them away
  mechanics                 answers "head=<up|down> light=<n> x=<x> y=<y>" (light -1: never set)
"""
import re

from .commands import command
from .control import control
from .tablecommands import table_of

RESET_Y = 500
OPERATOR_KEY_QUERIES = 5
OPERATOR_SHEET_TOP = 300  # within every firmware's search for the sheet's edge from home


def seat_operator(instrument, present):
    """An operator at the table (or none): the sheet's paper begins at OPERATOR_SHEET_TOP and the key
    is pressed whenever the table is reset to take a sheet."""
    instrument.operator = present
    instrument.sheet_top = OPERATOR_SHEET_TOP if present else None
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
    if getattr(instrument, "operator", False):
        # The operator lays the sheet and presses the key a moment later, and holds it while the
        # unit looks for the sheet's edge.
        instrument.key_pressed = False
        instrument.key_queries_before_press = OPERATOR_KEY_QUERIES
    return ["OK"]


@control("operator")
def _operator(sim, args):
    seat_operator(sim.instrument, args[0] == "1")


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
