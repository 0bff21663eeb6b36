"""Scan commands of the simulated table and line instruments.

A scan streams one reading per patch as a "TB<index>" block, read from the virtual chart at the
position the command implies, then "OK". Commands: "ML="/"ML2="/"MLFP=" (with the "SC=0," list)
on tables, "ML3="/"ML4="/"ML6=" on the handheld unit (acknowledged with "OK<index>" from
firmware 6.27 on), "SCAN_MODE=" on the network unit (raw count 7 carries its offset), the edge
search "CF=" and line search "FS=" (a density strip's "FS=2," is autopositioning.py's), and the
quiet set-up commands of line measuring. Readings come
from the same chart and through the same sensor as the spot readings of measurecommands.py, so that
the library's white calibration holds for them.

Control lines (see control.py): chart <ax> <ay> <bx> <by> <cx> <cy> <columns> <rows> [<page> [<file>]]
(page p of a chart of several pages shows the big chart's rows (p-1)*rows .. p*rows-1; a CGATS file
gives the patches' spectra row by row instead of the smooth ones of chart.py),
lose <index>... (readings the next scan loses; fault `wildblock` puts every count of the next
reading at the converter's ceiling in a block that still parses), extra <index>... (readings with these numbers, out of
the line or not, the next handheld line sends first), vqoffset <n>, sensor <c0> <c1> <c2>.
"""
import time

from . import datablocks
from .chart import Chart, cgats_spectra, patch_spectrum, spectra_by_patch
from .commands import command
from .control import control
from .autopositioning import strip_search
from .measurecommands import sensor_counts, state_of
from .sensor import CEILING
from .tablecommands import table_of

ACK_WAIT_S = 2.0


def state(instrument):
    s = getattr(instrument, "scan", None)
    if s is None:
        s = instrument.scan = {
            "lost": [],            # one set of lost indices per coming scan
            "extra": [],           # one list of stray indices per coming handheld line
            "vq_offset": 0,
            "positions": [],       # the "SC=0," list for the next "MLFP="
        }
    return s


def reading(instrument, spectrum, index, offset=None):
    counts = sensor_counts(instrument, spectrum)
    instrument.note_sample_reading()
    if instrument.take_fault("wildblock") is not None:
        # Garbled counts in a sound block: every pixel at the converter's ceiling, no sample's reading.
        counts = [CEILING] * len(counts)
        instrument.record("wild", index)
    if offset is not None:
        counts[7] = offset
    return datablocks.tb_block(counts, instrument.persona.model_code, index)


def _ints(argument):
    return [int(v) for v in argument.split(",") if v.strip() != ""]


def _stream(instrument, points, first_index=1):
    """One reading per (x, y), lost ones skipped, then OK after the last index."""
    s = state(instrument)
    lost = s["lost"].pop(0) if s["lost"] else set()
    table = table_of(instrument)
    last = first_index + len(points) - 1
    for i, (x, y) in enumerate(points, start=first_index):
        table.x, table.y = x, y
        if i in lost:
            instrument.record("lost", i)
            continue
        yield reading(instrument, state_of(instrument).spectrum_at(instrument, x, y), i)
    if last not in lost:
        yield b"OK\r"


def _line_points(n, x1, y1, x2, y2):
    if n <= 1:
        return [(x1, y1)] * max(n, 0)
    return [(round(x1 + (x2 - x1) * k / (n - 1)), round(y1 + (y2 - y1) * k / (n - 1))) for k in range(n)]


@command("ML=")
def scan(instrument, argument):
    n, x1, y1, x2, y2 = _ints(argument)[:5]
    return _stream(instrument, _line_points(n, x1, y1, x2, y2))


@command("ML2=")
def scan_repeats(instrument, argument):
    n, x1, y1, x2, y2 = _ints(argument)[:5]
    return _stream(instrument, _line_points(n, x1, y1, x2, y2))


@command("SC=")
def position_list(instrument, argument):
    values = _ints(argument)
    entries = values[3:]
    state(instrument)["positions"] = [(entries[k + 1], entries[k + 2]) for k in range(0, len(entries) - 2, 3)]
    return ["OK"]


@command("MLFP=")
def scan_positions(instrument, argument):
    n, x1, y1, x2, y2 = _ints(argument)[:5]
    points = state(instrument)["positions"][:n] or _line_points(n, x1, y1, x2, y2)
    return _stream(instrument, points)


def _patch_centre(chart, x, y):
    """Centre of the chart's patch under (x, y): where the edge search finds the patch."""
    patch = chart.patch_at(x, y)
    if patch is None:
        return x, y
    u, v = (patch[0] + 0.5) / chart.columns, (patch[1] + 0.5) / chart.rows
    cx = chart.b[0] + u * (chart.a[0] - chart.b[0]) + v * (chart.c[0] - chart.b[0])
    cy = chart.b[1] + u * (chart.a[1] - chart.b[1]) + v * (chart.c[1] - chart.b[1])
    # Within the search's resolution the planned point is kept.
    return (x if abs(cx - x) <= 2 else round(cx)), (y if abs(cy - y) <= 2 else round(cy))


@command("CF=")
def edge_search(instrument, argument):
    values = _ints(argument)
    if len(values) < 4:
        return ["ERROR"]
    sx, sy = values[2], values[3]
    fx, fy = _patch_centre(state_of(instrument).chart, sx, sy)
    return ["CF=%d,%d,0,%d" % (fx, fy, 1 if (fx, fy) != (sx, sy) else 0)]


@command("FS=")
def line_search(instrument, argument):
    values = _ints(argument)
    if values[:1] == [2] and len(values) > 1:
        return strip_search(instrument, values[1])
    return ["FS=%d,10" % table_of(instrument).x]


def _handheld(instrument, argument):
    values = argument.split(",")
    columns, line = int(values[0]), int(values[7])
    chart = state_of(instrument).chart
    acknowledged = instrument.persona.firmware > 626
    lost = state(instrument)["lost"].pop(0) if state(instrument)["lost"] else set()
    extra = state(instrument)["extra"].pop(0) if state(instrument)["extra"] else []
    for index in extra:
        instrument.record("extra", index)
        yield reading(instrument, chart.spectrum(0, line), index)
    for index in range(1, columns + 1):
        if index in lost:
            continue
        yield reading(instrument, chart.spectrum(index - 1, line), index)
        if acknowledged:
            _wait_for_ack(instrument, index)
    yield b"OK\r"


def _wait_for_ack(instrument, index):
    wanted = "OK%d\\r" % index
    end = time.monotonic() + ACK_WAIT_S
    while time.monotonic() < end:
        with instrument.lock:
            if any(e.split("\t")[2:3] == [wanted] for e in instrument.transcript if e.startswith("cmd\t")):
                return
        time.sleep(0.002)
    instrument.record("ack-missing", index)


for _word in ("ML3=", "ML4=", "ML6="):
    command(_word)(lambda instrument, argument: _ack_first(instrument, argument))


def _ack_first(instrument, argument):
    # The line command is confirmed before the operator starts scanning.
    yield b"OK\r"
    yield from _handheld(instrument, argument)


@command("SCAN_MODE=")
def network_scan(instrument, argument):
    columns = int(argument)
    s = state(instrument)
    offset = s["vq_offset"]

    def stream():
        yield b"OK\r"
        for index in range(1, columns - offset + 1):
            yield reading(instrument, state_of(instrument).chart.spectrum(index - 1 + offset, 0), index, offset)
        yield b"OK\r"
    return stream()


@command("OK", argument=r"[0-9]*")
def acknowledgement(instrument, argument):
    return []


def _quiet(word):
    command(word)(lambda instrument, argument: ["OK"])


for _word in ("L1", "P2", "P3", "Z5", "Z", "SCREEN_HOME"):
    _quiet(_word)

# The handheld unit's screen during line measuring: a patch colour ("sl=3,<page>,<line>,<patch>,<flag>,
# <r>,<g>,<b>") and the title of the line to measure.
for _word in ("sl=", "LineTitleTop="):
    _quiet(_word)


@control("chart")
def _chart(sim, args):
    usage = "chart <ax> <ay> <bx> <by> <cx> <cy> <columns> <rows> [<page> [<CGATS file of the patch spectra>]]"
    if len(args) not in (8, 9, 10):
        raise ValueError(usage)
    v = [int(a) for a in args[:9]]
    if v[6] < 1 or v[7] < 1 or (len(v) == 9 and v[8] < 1):
        raise ValueError(usage)
    page = v[8] if len(v) == 9 else 1
    spectrum = spectra_by_patch(cgats_spectra(args[9]), v[6]) if len(args) == 10 else patch_spectrum
    state_of(sim.instrument).chart = Chart((v[0], v[1]), (v[2], v[3]), (v[4], v[5]), v[6], v[7], spectrum=spectrum, page=page)


@control("lose")
def _lose(sim, args):
    state(sim.instrument)["lost"].append({int(a) for a in args})


@control("extra")
def _extra(sim, args):
    state(sim.instrument)["extra"].append([int(a) for a in args])


@control("vqoffset")
def _vq_offset(sim, args):
    state(sim.instrument)["vq_offset"] = int(args[0])


@control("sensor")
def _sensor(sim, args):
    state_of(sim.instrument).coefficients = tuple(float(a) for a in args)
