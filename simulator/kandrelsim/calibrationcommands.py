"""Calibration commands of the simulated instrument: the white reference moved into the beam and out
again, the doors and the lamp, the stored white standard, the calibration tag of the handheld unit
and the state of the reference-white slider. The library's calibration order shows in the
transcript; the answers only need to be the ones a real unit gives."""
from .commands import command, find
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


for _word in ("D", "U", "v115="):
    command(_word)(_acknowledge)


@command("X3")
def stored_white_standard(instrument, argument):
    value = state_of(instrument).optics.white_reflectance
    return ["X3 white standard"] + ["R%d=%.4f" % (nm, value) for nm in range(380, 781, 10)] + ["OK"]


@command("GCT")
def calibration_tag(instrument, argument):
    return ["GCT=%s" % getattr(instrument, "calibration_tag", "1,2,3")]


@command("C6=1")
def reference_white_switch(instrument, argument):
    return ["C6-1=1,%d,5" % getattr(instrument, "white_switch", 0)]


def _measurement_condition(instrument, argument):
    return ["OK" if argument.isdigit() else "ERROR"]


# Units that take measurement conditions; the identity commands may already answer it.
if find("SMC=0")[0] is None:
    command("SMC=")(_measurement_condition)
