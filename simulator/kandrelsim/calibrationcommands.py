"""Calibration commands of the simulated instrument: the white reference moved into the beam and out
again, the doors and the lamp, the calibration tag of the handheld unit and the state of the
reference-white slider. The library's calibration order shows in the transcript; the answers only
need to be the ones a real unit gives. (The stored white standard "X3" and the measurement condition
"SMC="/"GMC" are answered by identitycommands.py.)

Inserting a target on a table: the operator's key, "FT=" (the unit finds the inserted target) and
"GWI" (is the white reference inserted); "RESET", "D" and "U" are in headcommands.py.

Control lines:
  calibrationtag <a>,<b>   the two check values "GCT" reports after the condition
  keyafter <n>             the operator presses the key after <n> key queries answered 0
  whiteinserted <0|1>      what "GWI" reports (1 by default)
"""
from . import identitycommands
from .commands import command
from .control import control
from .measurecommands import state_of


@command("GC4")
def reference_in(instrument, argument):
    state_of(instrument).reference_in_beam = True
    return ["OK"]


@command("GC5")
def reference_out(instrument, argument):
    state_of(instrument).reference_in_beam = False
    return ["OK"]


def _acknowledge(instrument, argument):
    return ["OK"]


for _word in ("v115=", "FT="):
    command(_word)(_acknowledge)


@command("GCT")
def calibration_tag(instrument, argument):
    # The condition set with "SMC=", then two values that change when the unit needs a new calibration.
    condition = identitycommands.state_of(instrument).condition
    return ["GCT=%d,%s" % (condition, getattr(instrument, "calibration_tag", "2,3"))]


@control("calibrationtag")
def _calibration_tag(sim, args):
    sim.instrument.calibration_tag = args[0]


@command("C6=1")
def reference_white_switch(instrument, argument):
    return ["C6-1=1,%d,5" % getattr(instrument, "white_switch", 0)]



@command("GWI")
def white_inserted(instrument, argument):
    return ["GWI=%d" % getattr(instrument, "white_inserted", 1), "OK"]


@control("whiteinserted")
def _white_inserted(sim, args):
    sim.instrument.white_inserted = int(args[0])


@control("keyafter")
def _key_after(sim, args):
    sim.instrument.key_queries_before_press = int(args[0])
    sim.instrument.key_pressed = False
