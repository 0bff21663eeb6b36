"""Measuring commands of the simulated instrument: readings answered from the virtual chart under the
head as data blocks, the dark reading, the integration time and the saturation of a bright sample.

  M<n>      a reading with the lamp: the white reference when it is in the beam ("GC4", or
            "S2" on units that read their internal white), else the chart under the head

In transmission ("T<n>", or a unit that measures nothing else) the lamp shines through the sample:
a patch passes its spectrum as transmittance, and where no sheet lies the open beam passes all of
it, which is the white such a unit calibrates on.
  X         a reading with the shutter closed (dark)
  S1, S2    shutter closed for the next "X" / internal white for the next reading
  I1        integration time: "<V1 units>" or, on units with their own units, "<V1>,<RIT>,<companion>"
  RIT=, TIT=  exposure in the units of those commands; "V1=" (parameter 1) in its own units

The exposure scales the sensor linearly from the persona's defaults; counts above the converter's
ceiling clip, which is what the library's re-exposure repairs. Every reading is recorded in the
transcript as "reading <command> <kind> <scale> <256 counts>".

Control lines:
  darkfail <count> refuse|drop   the next <count> dark readings answer "ERROR" / nothing at all
  hangupat <command>             the link closes halfway through the next reading of <command> ("X", "M0")
  spot [<column> <row>] [behind <command>]
                                 the operator takes a spot reading at the unit: in spot mode with
                                 "AUTOPRINT=BINARY" its data block goes out unasked; with a chart
                                 patch the unit reads that patch, else whatever lies under the head;
                                 with "behind" the key is pressed just as the unit answers its next
                                 <command>, and the block goes out in the same write as that answer
  onwhite <0|1>                  the operator sets the head on its white reference / lifts it off again
                                 (a unit without table commands cannot be driven there)
  sheet <top|none>               the sheet's paper begins at y = top; above it the head sees the dark
                                 table (none: paper everywhere, the default)
"""
from dataclasses import dataclass

from . import datablocks, identitycommands, sensor
from .chart import Chart
from .commands import command
from .control import control
from .personas import PERSONAS, Persona
from .tablecommands import table_of


@dataclass
class Optics:
    """What a persona's sensor and data blocks look like."""
    kind: str = "SB"
    coefficients: tuple = (300.0, 2.1, -0.0006)
    gain: float = 1.0
    v1_default: int = 100
    rit_default: int = 0  # 0: the unit has no "RIT="/"TIT=" units
    white_tile: tuple = (3500, 3700, 100, 300)  # x from, x to, y from, y to
    white_reflectance: float = 0.95
    # The translucency white (parameters 51 and 52 name its middle): a translucency job's white,
    # which the library takes as reflecting everything.
    translucency_tile: tuple = (20, 100, 20, 100)


OPTICS = {
    "t100": Optics(),
    "t50": Optics(kind="TB", coefficients=(1.95, 318.0, 0.0)),
    "pivra": Optics(kind="SEA", coefficients=(1.95, 318.0, 0.0)),
    "nox": Optics(kind="text", coefficients=(1.95, 318.0, 0.0)),
    "nox-quillor": Optics(kind="text", coefficients=(1.95, 318.0, 0.0)),
    # Units of the vq line that saturate on bright samples. Their sensor is three times as sensitive,
    # so their white reference reflects less (its stored table says so) and reads within the
    # converter's range; a white that clipped could not be calibrated against.
    "pvq-net": Optics(kind="SB", coefficients=(1.95, 318.0, 0.0), gain=3.0, rit_default=7600, white_reflectance=0.6),
    "vq-unit": Optics(kind="SB", coefficients=(1.95, 318.0, 0.0), gain=3.0, white_reflectance=0.6),
}

# A model text the identification places at model code 50 ("QMX"), as the sensor above is one of
# that code; its units answer "GIV" as every " Pvq" unit must.
PERSONAS.setdefault("pvq-net", Persona("pvq-net", "Zudiruv QMX Pvq 3", 695, module_number="MN006096",
                                       units={0: 682, 1: 695, 3: 102}, conditions=True, clock=True,
                                       clock_reply_with_ok=True, apertures=(2, 6, 8)))
PERSONAS.setdefault("vq-unit", Persona("vq-unit", "Zudiruv vq spectral unit", 695, module_number="MN006097"))


def optics_of(persona):
    """The persona's sensor: its own entry, else the table models' quadratic or model code 50's line."""
    return OPTICS.get(persona.name, Optics(
        coefficients=(300.0, 2.1, -0.0006) if persona.model_code != 50 else (1.95, 318.0, 0.0)))


class MeasuringState:
    def __init__(self, instrument):
        self.optics = optics_of(instrument.persona)
        self.kind = self.optics.kind
        self.shutter = False
        self.internal_white = False
        self.reference_in_beam = False
        self.on_white = False  # set there by the operator
        self.rit = self.optics.rit_default
        self.coefficients = self.optics.coefficients  # pixel to nm; the "sensor" control changes it
        self.chart = Chart((1000, 500), (3000, 500), (3000, 2500), 10, 10)

    def scale(self, instrument):
        v1 = int(instrument.parameters.get(1, self.optics.v1_default))
        scale = v1 / float(self.optics.v1_default)
        if self.optics.rit_default:
            scale *= self.rit / float(self.optics.rit_default)
        return scale

    def white(self, instrument):
        """What the unit calibrates on: its white tile, or in transmission the open beam."""
        return [OPEN_BEAM if transmitting(instrument) else self.optics.white_reflectance] * 41

    def spectrum_at(self, instrument, x, y):
        if self.on_white:
            return self.white(instrument)
        if transmitting(instrument):
            patch = self.chart.patch_at(x, y)
            return [OPEN_BEAM] * 41 if patch is None else self.chart.spectrum(*patch)
        x0, x1, y0, y1 = self.optics.white_tile
        if x0 <= x <= x1 and y0 <= y <= y1:
            return self.white(instrument)
        # A sheet laid over the translucency white hides it.
        x0, x1, y0, y1 = self.optics.translucency_tile
        if x0 <= x <= x1 and y0 <= y <= y1 and self.chart.patch_at(x, y) is None:
            return [TRANSLUCENCY_WHITE] * 41
        top = getattr(instrument, "sheet_top", None)
        if top is not None and y < top:
            return [TABLE_SURFACE] * 41
        return self.chart.spectrum_at(x, y)


OPEN_BEAM = 1.0  # nothing in the light path: everything passes
TRANSLUCENCY_WHITE = 1.0  # the translucency white's standard is 1.0 at every wavelength
TABLE_SURFACE = 0.05  # the dark table top where no sheet lies


def transmitting(instrument):
    return identitycommands.state_of(instrument).mode == "T"


def state_of(instrument):
    state = getattr(instrument, "measuring", None)
    if state is None or state.optics is not OPTICS.get(instrument.persona.name, state.optics):
        state = instrument.measuring = MeasuringState(instrument)
    return state


def sensor_counts(instrument, spectrum, lamp_on=True):
    """Raw counts of one reading of `spectrum` through the unit's sensor at its present exposure: every
    reading, spot or scan, goes through here so that a white calibration holds for all of them."""
    state = state_of(instrument)
    return sensor.counts([v * state.optics.gain for v in spectrum], instrument.persona.model_code,
                         state.coefficients, int(round(sensor.REFERENCE_INTEGRATION * state.scale(instrument))),
                         lamp_on)


def reading(instrument, word, lamp_on, spectrum=None):
    state = state_of(instrument)
    model_code = instrument.persona.model_code
    if spectrum is not None:
        pass  # the sample the operator holds the unit on
    elif state.internal_white or state.reference_in_beam:
        spectrum = state.white(instrument)
    else:
        table = table_of(instrument)
        spectrum = state.spectrum_at(instrument, table.x, table.y)
    scale = state.scale(instrument)
    counts = sensor_counts(instrument, spectrum, lamp_on)
    state.internal_white = False
    state.shutter = False
    instrument.record("reading", word, state.kind, "%.4f" % scale, " ".join(str(c) for c in counts))
    if lamp_on and spectrum != state.white(instrument):
        instrument.note_sample_reading()
    if getattr(instrument, "hangup_at", None) == word:
        instrument.hangup_at = None
        instrument.inject("hangup")
    bad = instrument.take_fault("badblock") is not None
    block = datablocks.encode(state.kind, counts, model_code, bad_crc=bad)
    if instrument.take_fault("garble") is not None:
        block = block[: len(block) // 2] + bytes(len(block) // 4) + block[-3:]
    return block


@command("M", argument=r"[0-3]")
def measure(instrument, argument):
    if not argument.isdigit():
        return ["ERROR"]
    return reading(instrument, "M" + argument, lamp_on=True)


@command("X")
def dark_reading(instrument, argument):
    if argument:
        return ["ERROR"]
    failing = getattr(instrument, "dark_failures", None)
    if failing and failing[0] > 0:
        failing[0] -= 1
        instrument.record("darkfail", failing[1])
        return ["ERROR"] if failing[1] == "refuse" else []
    return reading(instrument, "X", lamp_on=False)


@command("S1")
def shutter(instrument, argument):
    state_of(instrument).shutter = True
    return ["OK"]


@command("S2")
def internal_white(instrument, argument):
    state_of(instrument).internal_white = True
    return ["OK"]


@command("I1")
def integration_time(instrument, argument):
    state = state_of(instrument)
    v1 = int(instrument.parameters.get(1, state.optics.v1_default))
    if state.optics.rit_default:
        return ["%d,%d,3" % (v1, state.rit)]
    return ["%d" % v1]


def _set_exposure(instrument, argument):
    if not argument.isdigit():
        return ["ERROR"]
    state_of(instrument).rit = int(argument)
    return ["OK"]


@command("RIT=")
def reflection_time(instrument, argument):
    return _set_exposure(instrument, argument)


@command("TIT=")
def transmission_time(instrument, argument):
    return _set_exposure(instrument, argument)


@control("sheet")
def _sheet(sim, args):
    sim.instrument.sheet_top = None if args[0] == "none" else int(args[0])


@control("blockkind")
def _block_kind(sim, args):
    if args[0] not in ("text", "SB", "TB", "SEA", "SEA2"):
        raise ValueError("unknown block kind %r" % args[0])
    state_of(sim.instrument).kind = args[0]


@control("spectrum")
def _spectrum(sim, args):
    """The true spectrum under a table position, 41 values."""
    values = state_of(sim.instrument).spectrum_at(sim.instrument, int(args[0]), int(args[1]))
    return " ".join("%.6f" % v for v in values) + "\n"


@control("patchspectrum")
def _patch_spectrum(sim, args):
    """The true spectrum of the chart's patch <column> <row>, 41 values."""
    values = state_of(sim.instrument).chart.spectrum(int(args[0]), int(args[1]))
    return " ".join("%.6f" % v for v in values) + "\n"


@control("onwhite")
def _on_white(sim, args):
    state_of(sim.instrument).on_white = args[0] == "1"


@control("darkfail")
def _dark_failures(sim, args):
    if args[1] not in ("refuse", "drop"):
        raise ValueError("darkfail takes refuse or drop, not %r" % args[1])
    sim.instrument.dark_failures = [int(args[0]), args[1]]


@control("hangupat")
def _hangup_at(sim, args):
    sim.instrument.hangup_at = args[0]


# ---- spot mode: the operator starts readings at the unit ----

@command("SPOTMODE=", argument=r"M[0-3]")
def spot_mode(instrument, argument):
    state_of(instrument).spot_condition = int(argument[1:])
    return ["OK"]


@command("AUTOPRINT=", argument=r"BINARY|OFF")
def autoprint(instrument, argument):
    state_of(instrument).autoprint = argument == "BINARY"
    return ["OK"]


@control("spot")
def _spot(sim, args):
    instrument = sim.instrument
    state = state_of(instrument)
    condition = getattr(state, "spot_condition", None)
    if condition is None or not getattr(state, "autoprint", False) or instrument.session is None:
        raise ValueError("not in spot mode with binary output")
    sample = None
    behind = None
    if len(args) >= 2 and args[-2] == "behind":
        behind, args = args[-1], args[:-2]
    if args:
        if len(args) != 2:
            raise ValueError("spot takes a chart patch as <column> <row>")
        column, row = int(args[0]), int(args[1])
        chart = state.chart
        if not (0 <= column < chart.columns and chart.first_row <= row < chart.first_row + chart.rows):
            raise ValueError("no patch %d %d on the chart" % (column, row))
        sample = state.chart.spectrum(column, row)
    block = reading(instrument, "M%d" % condition, lamp_on=True, spectrum=sample)
    if behind is not None:
        instrument.send_behind(behind, block)
    else:
        instrument.session.push(block)
