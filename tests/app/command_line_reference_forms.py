#!/usr/bin/python3
"""A chart job given on the command line, measured on the simulator's pvq unit, against reference charts in
the forms peers' tools write them: each run ends by itself with 0 and nothing on its standard output, its
measurement is stored whole, and its profiling files (".cie", ".CIE.txt", read here as text and by Little
CMS) pair each patch with its reference row: SAMPLE_ID, then every device field of the reference, by name
and in the reference's order, each value equal to the reference row's, beside the measured Lab; the job
saves its CxF3 file too, whose objects carry the device values of their reference rows (but for the Cromanet
job, whose layout writes no CxF3 file).

  cromanet_sections  a job laid out for DuPont Cromanet CS whose reference is the layout's nine fields with
                     letters in SECTION ("A" .. "E"): the ".clb" holds every row, each beginning with the
                     nine cells of a reference row, and the ".cie" holds the CMYK, no SECTION, ROW or COL.
  quoted_numbers     the reference's device values are quoted numbers ("10", valid CGATS): the ".cie"
                     holds them as the numbers they are.
  label_columns      the reference carries a peer's label fields (PATCH_LABEL, SampleName) and a field of
                     words of no known name: none of them refuses the reference or reaches the ".cie".
  plus_colors        CMYK and ORANGE, GREEN, VIOLET, named by PLUS_n_COLOR keywords: the ".cie" holds all
                     seven channels; the ".mxf" gives each reference row its CMYK and three spot colours
                     by name and value.
  seven_channels     seven channels 7CLR_1 .. 7CLR_7 described by ChannelInfo lines: the ".cie" holds all
                     seven; the ".mxf" gives each reference row the first four as its CMYK and the other
                     three as spot colours named by their ChannelInfo lines.

usage: command_line_reference_forms.py <Tessora> <simulator> <mode> <it8dump>
"""
import os
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "checkers"))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import command_line_chart_exports as exports  # noqa: E402
from cgats_lab import table as it8_table  # noqa: E402

PATCHES = 50
CMYK = ["CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"]
CXF = "{http://colorexchangeformat.com/CxF3-core}"


def cgats(header, fields, rows):
    """A CGATS.17 file of the header lines, the field names and the rows (lists of cells), tab-separated."""
    return ("CGATS.17\n" + "".join(line + "\n" for line in header) + "NUMBER_OF_FIELDS %d\nBEGIN_DATA_FORMAT\n" % len(fields)
            + "\t".join(fields) + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(rows)
            + "".join("\t".join(str(cell) for cell in row) + "\n" for row in rows) + "END_DATA\n")


def tones(i, channels):
    """Device values of patch i (from 1), each channel its own: row 1 of seven channels is 1 12 23 .. 67."""
    return [(i + 11 * k) % 101 for k in range(channels)]


def cromanet_sections():
    rows = [[i, "P%d" % i] + tones(i, 4) + ["ABCDE"[(i - 1) // 10], (i - 1) // 10 + 1, (i - 1) % 10 + 1]
            for i in range(1, PATCHES + 1)]
    return cgats([], ["SAMPLE_ID", "SAMPLE_NAME"] + CMYK + ["SECTION", "ROW", "COL"], rows), CMYK


def quoted_numbers():
    rows = [[i] + ['"%d"' % v for v in tones(i, 4)] for i in range(1, PATCHES + 1)]
    return cgats([], ["SAMPLE_ID"] + CMYK, rows), CMYK


def label_columns():
    rows = [[i, '"Patch %d"' % i, "S%d" % i] + tones(i, 4) + ["ok" if i % 2 else "retry"] for i in range(1, PATCHES + 1)]
    return cgats([], ["SAMPLE_ID", "PATCH_LABEL", "SampleName"] + CMYK + ["Comment"], rows), CMYK


SPOTS = [("Orange", 62.5, 45.3, 60.1), ("Green", 55.0, -70.0, 20.0), ("Violet", 30.0, 40.0, -50.0)]


def plus_colors():
    header = ['PLUS_%d_COLOR "%s|%s|%s|%s"' % ((k + 1,) + spot) for k, spot in enumerate(SPOTS)]
    fields = ["SAMPLE_ID", "SAMPLE_NAME"] + CMYK + ["ORANGE", "GREEN", "VIOLET"]
    rows = [[i, "P%d" % i] + tones(i, 7) for i in range(1, PATCHES + 1)]
    return cgats(header, fields, rows), CMYK + ["ORANGE", "GREEN", "VIOLET"]


def seven_channels():
    inks = [("Cyan", 55, -37, -50), ("Magenta", 48, 74, -3), ("Yellow", 89, -5, 93), ("Black", 16, 0, 0)] + SPOTS
    header = ['ChannelInfo%d "%s,Lab,%s %s %s "' % ((k,) + ink) for k, ink in enumerate(inks)]
    fields = ["SAMPLE_ID"] + ["7CLR_%d" % k for k in range(1, 8)]
    rows = [[i] + tones(i, 7) for i in range(1, PATCHES + 1)]
    return cgats(header, fields, rows), fields[1:]


FORMS = {"cromanet_sections": cromanet_sections, "quoted_numbers": quoted_numbers, "label_columns": label_columns,
         "plus_colors": plus_colors, "seven_channels": seven_channels}


def text_table(path):
    """The field names and the rows ({field: text}) of a CGATS file, read as plain text."""
    text = path.read_text(errors="replace")
    names = text.split("BEGIN_DATA_FORMAT", 1)[1].split("END_DATA_FORMAT", 1)[0].split()
    body = text.split("END_DATA_FORMAT", 1)[1]
    body = body.split("\nBEGIN_DATA", 1)[1].split("END_DATA", 1)[0]
    rows = [line.split("\t") if line.count("\t") >= len(names) - 1 else line.split() for line in body.splitlines()[1:]]
    return names, [dict(zip(names, (cell.strip() for cell in row))) for row in rows if any(c.strip() for c in row)]


def number(text):
    return float(text.strip().strip('"'))


def wanted_rows(reference, device):
    """The reference's device values by SAMPLE_ID, as numbers."""
    _, rows = text_table(reference)
    return {row["SAMPLE_ID"]: [number(row[field]) for field in device] for row in rows}


def profiling_problems(stem, device, wanted, it8dump):
    """The .cie and .CIE.txt: SAMPLE_ID, the device fields in order, the measured Lab; each row its reference's."""
    problems = []
    for suffix in (".cie", ".CIE.txt"):
        path = pathlib.Path(stem + suffix)
        if not path.is_file():
            problems.append("no %s" % path.name)
            continue
        names, rows = text_table(path)
        if names[:1 + len(device)] != ["SAMPLE_ID"] + device or "LAB_L" not in names:
            problems.append("%s has the fields %s, not SAMPLE_ID, %s and the measured Lab" % (suffix, names, device))
            continue
        got = {row["SAMPLE_ID"]: [number(row[field]) for field in device] for row in rows}
        if got != wanted:
            wrong = [(patch, got.get(patch), values) for patch, values in wanted.items() if got.get(patch) != values]
            problems.append("%s: %d of %d rows differ from the reference, e.g. %s" % (suffix, len(wrong), len(wanted), wrong[:2]))
        # Little CMS takes the file as CGATS, with one row per patch.
        try:
            _, read = it8_table(it8dump, str(path))
            if len(read) != PATCHES:
                problems.append("Little CMS reads %d rows of %s" % (len(read), suffix))
        except ValueError as error:
            problems.append(str(error))
    return problems


def device_value_problems(path, objects, spots, wanted):
    """Problems unless the CxF3 objects give, in order, the reference rows' device values: CMYK, then the
    spot colours `spots` by name."""
    space = "ColorCMYKPlusN" if spots else "ColorCMYK"
    got = []
    for o in objects:
        colour = o.find("%sDeviceColorValues/%s%s" % (CXF, CXF, space))
        if colour is None:
            return ["%s: object %s without %s" % (path.name, o.get("Id"), space)]
        values = [float(colour.find(CXF + ink).text) for ink in ("Cyan", "Magenta", "Yellow", "Black")]
        names = [spot.find(CXF + "Name").text for spot in colour.findall(CXF + "SpotColor")]
        values += [float(spot.find(CXF + "Percentage").text) for spot in colour.findall(CXF + "SpotColor")]
        if names != spots:
            return ["%s: spot colours %s, not %s" % (path.name, names, spots)]
        got.append(values)
    want = [wanted[patch] for patch in sorted(wanted, key=int)]
    if got != want:
        return ["%s: %d objects, first %s, not the reference's %s" % (path.name, len(got), got[:1], want[:1])]
    return []


def mxf_problems(stem, mode, wanted):
    """The reference objects of the .mxf: each row's CMYK, and its spot colours by the names the
    reference's header gives them."""
    path = pathlib.Path(stem + ".mxf")
    if not path.is_file():
        return ["no %s" % path.name]
    spots = [s[0] for s in SPOTS] if mode in ("plus_colors", "seven_channels") else []
    targets = [o for o in ElementTree.parse(path).iter(CXF + "Object") if o.get("ObjectType") == "Target"]
    return device_value_problems(path, targets, spots, wanted)


def cxf_problems(stem, device, wanted):
    """The .cxf: each patch's object, in the walk's order, with the device values of its reference row by
    the reference's field names (CMYK, then the colorants as spot colours)."""
    path = pathlib.Path(stem + ".cxf")
    if not path.is_file():
        return ["no %s" % path.name]
    return device_value_problems(path, list(ElementTree.parse(path).iter(CXF + "Object")), device[4:], wanted)


def clb_problems(stem, reference):
    """The .clb: every patch's line, each beginning with the nine cells of one reference row."""
    path = pathlib.Path(stem + ".clb")
    if not path.is_file():
        return ["no %s" % path.name]
    _, rows = text_table(path)
    first = ["SAMPLE_ID", "SAMPLE_NAME"] + CMYK + ["SECTION", "ROW", "COL"]
    got = sorted(tuple(row.get(f) for f in first) for row in rows)
    _, reference_rows = text_table(reference)
    want = sorted(tuple(row[f] for f in first) for row in reference_rows)
    if got != want:
        return ["%s holds %d lines, not one for each of the %d reference rows: %s" % (path.name, len(got), len(want), got[:2])]
    return []


def main():
    program, simulator, mode, it8dump = sys.argv[1:5]
    text, device = FORMS[mode]()
    problems = []
    with bench.bench(simulator) as place:
        assert run.control(place.control, exports.SHEET) == "ok"
        references = place.data / "Chart" / "References"
        references.mkdir(parents=True)
        reference = references / "form.txt"
        reference.write_text(text)
        layout = "File_Format=DuPont Cromanet CS\n" if mode == "cromanet_sections" else ""
        job = exports.chart_job(place.home, layout + "Reference_File_Name=References/form.txt\nSave_Lab=1\nSave_CxF=1\n")
        code, printed = run.run_program(program, ["IP:127.0.0.1:" + place.ports["tcp"], job], place.env, run.MEASURING_BOUND)
        stored = exports.stored_measurement(place.data)
        if code != 0 or printed.strip() or stored is None:
            problems.append("exit code %s, standard output %r, stored %s" % (code, printed, stored))
        else:
            stem = str(stored)[:-len(".bin")]
            problems += exports.whole_measurement_problems(stored)
            wanted = wanted_rows(reference, device)
            problems += profiling_problems(stem, device, wanted, it8dump)
            problems += mxf_problems(stem, mode, wanted)
            if mode == "cromanet_sections":
                problems += clb_problems(stem, reference)
            else:
                problems += cxf_problems(stem, device, wanted)
                if not os.path.exists(stem + ".lab.txt"):
                    problems.append("no %s.lab.txt" % stem)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(main())
