"""The table's own auto-positioning: "AP=", "AP1=" and "AP5=" find the inserted target and answer with
its corner positions, "Z4"/"Z0" switch the test mode in which a reply names the command kind
("AP0=", "AP1=", "AP5="), and "FS=2,<+-distance>" finds the next edge of a density strip along y and
leaves the head on it.

Without a scripted reply "AP=" and "AP1=" answer "AP=<x3>,<y3>,<x0>,<y0>,<x1>,<y1>,<w>,<h>" from the
corners of the virtual chart (scancommands' "chart"; marks of 100 units), a unit with a sensing unit
as "SU_AP=", and "AP5=" with its first two values.

Control lines:
  ap_reply <kind> [<value>...]   the reply to the next AP commands until changed; kinds: AP, SU_AP,
                                 FB_AP, AP5 (values joined by ","), ERROR (the words after it),
                                 text (the words as they stand), ok ("OK" alone), none (no reply),
                                 chart (the chart's reply again)
  ap_pvi <n> <path> | off        the reply also names a preview image: " PVI=<n>,<path> "
  strip <start> <pitch> <patches> <second value>
                                 a density strip along y: edges at start + k * pitch, k = 0..patches;
                                 "FS=2,<d>" answers "FS=<edge>,<second value>" for the first edge
                                 beyond the head within d (backwards for d < 0), "ERROR" for none
"""
from .commands import command
from .control import control
from .measurecommands import state_of
from .tablecommands import table_of

MARK = 100
KINDS = ("AP", "SU_AP", "FB_AP", "AP5", "ERROR", "text", "ok", "none", "chart")


class AutoPositioning:
    def __init__(self):
        self.test_mode = False  # "Z4" until "Z0": replies name the command kind
        self.reply = ("chart", [])
        self.pvi = None
        self.strip = None  # (start, pitch, patches, second value)


def ap_of(instrument):
    ap = getattr(instrument, "autopositioning", None)
    if ap is None:
        ap = instrument.autopositioning = AutoPositioning()
    return ap


def _sensing_unit(instrument):
    return 3 in instrument.persona.units


def _chart_values(instrument):
    """x3, y3, x0, y0, x1, y1, w, h of the sheet's corners as the unit reports them: P0 the corner of
    its first patch (the chart's B), P1 the end of its first row (A), P3 the end of its first column
    (C). The library makes P0 the record's corner A, P1 its B and P3 its D, and every table road files
    the patch at record corner A as the first one, so the found sheet is read with its own patch
    names. The "T40"/"Pivra" tables report the lines' centres (half a mark outside the corner, towards
    smaller x and larger y), the others the marks' outer edges (the other way)."""
    chart = state_of(instrument).chart
    half = MARK // 2
    model = instrument.persona.model
    sx, sy = (-half, half) if any(w in model for w in ("T40", "Pivra", "PIVRA-VQ")) else (half, -half)
    points = [chart.c, chart.b, chart.a]
    return [v for p in points for v in (p[0] + sx, p[1] + sy)] + [MARK, MARK]


def _reply(instrument, kind):
    """Reply lines of an auto-positioning command of the given kind (0 "AP", 1 "AP1", 5 "AP5")."""
    ap = ap_of(instrument)
    word, values = ap.reply
    if word == "none":
        return []
    if word == "ok":
        return ["OK"]
    if word == "ERROR":
        return [" ".join(["ERROR"] + values)]
    if word == "text":
        return [" ".join(values)]
    if word == "chart":
        if kind == 5:
            word, values = "AP5", [str(v) for v in _chart_values(instrument)[:2]]
        else:
            word = "SU_AP" if _sensing_unit(instrument) else "AP"
            values = [str(v) for v in _chart_values(instrument)]
    if ap.test_mode:
        word = "AP%d" % kind
    line = "%s=%s" % (word, ",".join(values))
    if ap.pvi is not None:
        line += " PVI=%s,%s " % ap.pvi
    return [line]


@command("AP=")
def find_target(instrument, argument):
    return _reply(instrument, 0)


@command("AP1=")
def find_target_near_corners(instrument, argument):
    return _reply(instrument, 1)


@command("AP5=")
def find_target_edges(instrument, argument):
    return _reply(instrument, 5)


@command("Z4")
def test_mode_on(instrument, argument):
    ap_of(instrument).test_mode = True
    return ["OK"]


@command("Z0")
def test_mode_off(instrument, argument):
    ap_of(instrument).test_mode = False
    return ["OK"]


def strip_search(instrument, distance):
    """"FS=2,<distance>": the head moves to the strip's next edge in the search direction."""
    ap = ap_of(instrument)
    table = table_of(instrument)
    if ap.strip is None or distance == 0:
        return ["ERROR"]
    start, pitch, patches, second = ap.strip
    edges = [start + k * pitch for k in range(patches + 1)]
    here = table.y
    if distance > 0:
        found = [e for e in edges if here < e <= here + distance]
        edge = min(found) if found else None
    else:
        found = [e for e in edges if here + distance <= e < here]
        edge = max(found) if found else None
    if edge is None:
        return ["ERROR"]
    table.y = edge
    return ["FS=%d,%d" % (edge, second)]


@control("ap_reply")
def _ap_reply(sim, args):
    if not args or args[0] not in KINDS:
        raise ValueError("kind must be one of %s" % ", ".join(KINDS))
    ap_of(sim.instrument).reply = (args[0], list(args[1:]))


@control("ap_pvi")
def _ap_pvi(sim, args):
    ap_of(sim.instrument).pvi = None if args[0] == "off" else (args[0], args[1])


@control("strip")
def _strip(sim, args):
    values = tuple(int(a) for a in args)
    if len(values) != 4 or values[1] <= 0:
        raise ValueError("strip <start> <pitch> <patches> <second value>")
    ap_of(sim.instrument).strip = values
