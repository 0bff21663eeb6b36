#!/usr/bin/python3
"""Writes the chart definitions, references, templates and preview pictures the program ships (run once after a change;
the output is checked in beside this script and embedded by the build).

Every chart is 10 x 10 patches of 10 mm per page (100 x 100 mm), the layout the simulator lays on
its table, so that a first run with the simulator measures a shipped chart. Every patch of a chart
has its own device values.
Each reference carries, beside the device values, the Lab (D50, 2 degrees) of the chart as the
project's print model prints it (`print_spectrum`), so that a chart's own reference data can judge a
print. The same model gives the simulator the spectra of the printed chart (--spectra).
Image quality rates how evenly a print is printed: its test form (Forms/) is one tint on every patch,
shipped for that workflow alone.
usage: make_shipped_charts.py [<output folder>]
       make_shipped_charts.py --spectra <chart name> <file> [<darker, 0.15 for 15 % less light>
                              [<uneven, 0.05 for the last column 5 % darker than the first>]]
"""
import csv
import functools
import itertools
import math
import os
import struct
import sys
import zlib

COLUMNS, ROWS = 10, 10


def cmyk_100():
    grid = [(c, m, y, 0) for c, m, y in itertools.product((0, 33, 67, 100), (0, 33, 67, 100), (0, 25, 50, 75, 100))]
    return grid + [(0, 0, 0, k) for k in range(5, 101, 5)]


def cmyk_200():
    return [(c, m, y, k) for k in (0, 50) for c, m, y in itertools.product((0, 25, 50, 75, 100), (0, 25, 50, 75, 100),
                                                                           (0, 33, 67, 100))]


def rgb_100():
    return list(itertools.product((0, 64, 128, 191, 255), (0, 64, 128, 191, 255), (0, 85, 170, 255)))


WAVELENGTHS = range(380, 781, 10)
# The public colorimetric tables sit in the shared folder beside the checkout (../shared from its root).
CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COLORIMETRY = os.environ.get("TESSORA_COLORIMETRY",
                             os.path.join(os.path.dirname(CHECKOUT), "shared", "data", "colorimetry"))


def _sigmoid(x):
    return 1.0 / (1.0 + math.exp(-x))


def print_spectrum(device):
    """Reflectance (380..780 nm in 10 nm steps) of a patch of device values printed on a bright paper:
    each ink filters the light twice (in and out) by its coverage, black alike at every wavelength."""
    if len(device) == 3:  # RGB as its complementary inks
        device = tuple(100.0 * (1.0 - v / 255.0) for v in device) + (0.0,)
    c, m, y, k = (v / 100.0 for v in device)
    out = []
    for nm in WAVELENGTHS:
        paper = 0.89 - 0.05 * math.exp(-((nm - 400.0) / 25.0) ** 2)
        cyan = 0.12 + 0.84 * _sigmoid((585.0 - nm) / 18.0)
        magenta = 1.0 - 0.84 * math.exp(-((nm - 545.0) / 42.0) ** 2)
        yellow = 0.10 + 0.86 * _sigmoid((nm - 495.0) / 14.0)
        black = 0.14
        filtered = cyan ** c * magenta ** m * yellow ** y * black ** k
        out.append(paper * filtered * filtered)
    return out


@functools.lru_cache(maxsize=None)
def _table(name, columns):
    with open(os.path.join(COLORIMETRY, name), newline="") as data:
        return {int(float(row["wavelength_nm"])): [float(row[c]) for c in columns] for row in csv.DictReader(data)}


def lab_of(spectrum):
    """CIE L*a*b* of a reflectance under D50 for the 2 degree observer, summed at 10 nm."""
    cmf = _table("cie1931_2deg_cmf.csv", ("x_bar", "y_bar", "z_bar"))
    d50 = _table("illuminants.csv", ("D50",))
    xyz, white = [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
    for r, nm in zip(spectrum, WAVELENGTHS):
        for i in range(3):
            weight = d50[nm][0] * cmf[nm][i]
            xyz[i] += r * weight
            white[i] += weight

    def f(t):
        return t ** (1.0 / 3.0) if t > (6.0 / 29.0) ** 3 else t / (3.0 * (6.0 / 29.0) ** 2) + 4.0 / 29.0

    fx, fy, fz = (f(xyz[i] / white[i]) for i in range(3))
    return 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)


CHARTS = [
    # name, reference file, fields, values, pages, tool tip, categories
    ("Tessora CMYK 100", "Tessora CMYK 100.txt", ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"), cmyk_100(), 1,
     "100 CMYK patches of 10 mm on one page", "CMYK"),
    ("Tessora CMYK 200", "Tessora CMYK 200.txt", ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"), cmyk_200(), 2,
     "200 CMYK patches of 10 mm on two pages", "CMYK"),
    ("Tessora RGB 100", "Tessora RGB 100.txt", ("RGB_R", "RGB_G", "RGB_B"), rgb_100(), 1,
     "100 RGB patches of 10 mm on one page", "RGB"),
]


# The image-quality test form: one mid-tone three-colour tint on every patch.
FORMS = [
    ("Tessora Uniformity 100", "Tessora Uniformity 100.txt", ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"),
     [(40, 30, 30, 0)] * (COLUMNS * ROWS), 1),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as out:
        out.write(text.replace("\n", "\r\n"))


def reference(name, fields, values, pages, uniform=False):
    assert len(values) == COLUMNS * ROWS * pages and (uniform or len(set(values)) == len(values)), name
    lines = ["CGATS.17", 'ORIGINATOR\t"Tessora"', 'DESCRIPTOR\t"%s"' % name, 'KEYWORD\t"LGOROWLENGTH"',
             "LGOROWLENGTH\t%d" % COLUMNS,
             "NUMBER_OF_FIELDS\t%d" % (len(fields) + 5), "BEGIN_DATA_FORMAT",
             "\t".join(("SAMPLE_ID", "SAMPLE_NAME") + fields + ("LAB_L", "LAB_A", "LAB_B")), "END_DATA_FORMAT",
             "NUMBER_OF_SETS\t%d" % len(values), "BEGIN_DATA"]
    for i, value in enumerate(values):
        page, cell = divmod(i, COLUMNS * ROWS)
        row, column = divmod(cell, COLUMNS)
        # Named as the measurement files name the patches: a letter for the line, counted over the
        # pages, and the position in the line ("A2" is the second patch of the first line).
        sample = "%s%d" % (chr(ord("A") + page * ROWS + row), column + 1)
        lab = ["%.2f" % v for v in lab_of(print_spectrum(value))]
        lines.append("\t".join([str(i + 1), sample] + [str(v) for v in value] + lab))
    return "\n".join(lines + ["END_DATA", ""])


CELL, GAP, PAGE_GAP = 12, 1, 8


def screen_colour(fields, value):
    """A rough screen colour of a patch's device values, enough to tell the patches apart."""
    if fields[0].startswith("RGB"):
        return tuple(value)
    c, m, y, k = (v / 100.0 for v in value)
    return tuple(round(255 * (1 - p) * (1 - k)) for p in (c, m, y))


def png(width, height, pixel):
    """An 8-bit RGB PNG of pixel(x, y)."""
    raw = b"".join(b"\0" + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(fields, values, pages):
    """The chart as printed: each page's grid of patches (row A at the top), the pages one below the other."""
    page_height = ROWS * CELL + (ROWS + 1) * GAP
    width = COLUMNS * CELL + (COLUMNS + 1) * GAP
    height = pages * page_height + (pages - 1) * PAGE_GAP

    def pixel(x, y):
        page, py = divmod(y, page_height + PAGE_GAP)
        if py >= page_height:
            return (160, 160, 160)
        column, cx = divmod(x - GAP, CELL + GAP)
        row, cy = divmod(py - GAP, CELL + GAP)
        if x < GAP or py < GAP or cx >= CELL or cy >= CELL or column >= COLUMNS or row >= ROWS:
            return (255, 255, 255)
        index = page * COLUMNS * ROWS + row * COLUMNS + column
        return screen_colour(fields, values[index]) if index < len(values) else (255, 255, 255)

    return png(width, height, pixel)


def write_binary(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def chart(name, reference_file, fields, values, pages):
    colour = "usecmyk" if fields[0].startswith("CMYK") else "usergb"
    keys = [("patchesx", COLUMNS), ("patchesy", ROWS), ("numberofpatches", len(values)), ("numberofpages", pages),
            ("targetsize.x", COLUMNS * 10000), ("targetsize.y", ROWS * 10000), ("pagesize.x", 210000),
            ("pagesize.y", 297000), ("patchsizex", 10000), ("patchsizey", 10000), (colour, 1),
            # Made for every table that measures 10 mm patches: the QMX line (vq units included) and
            # the Pivra line (no chart names the T tables), with their 2 and 6 mm apertures.
            ("deviceqmx", 1), ("devicepivra", 1), ("aperture2mm", 1), ("aperture6mm", 1),
            ("referencefile", "References/" + reference_file), ("previewfile", "Previews/%s.png" % name),
            ("comment", "Made by Tessora")]
    return '<?xml version="1.0" encoding="UTF-8"?>\n<settings>\n%s</settings>\n' % "".join(
        "  <%s>%s</%s>\n" % (key, value, key) for key, value in keys)


def template(name, tooltip, category):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<StandardTemplate>\n  <Chart>%s</Chart>\n'
            "  <Category>%s</Category>\n  <ToolTip>%s</ToolTip>\n  <Save_Lab>1</Save_Lab>\n"
            "  <Save_Spectral>1</Save_Spectral>\n</StandardTemplate>\n" % (name, category, tooltip))


def spectra(name, path, darker, uneven=0.0):
    """The chart as printed, for the simulator: one spectrum per patch in the reference's order, as
    fractions, scaled by 1 - darker, and from the first column to the last by up to 1 - uneven."""
    chosen = [c for c in CHARTS + FORMS if c[0] == name]
    if not chosen:
        raise SystemExit("no shipped chart %r" % name)
    values = chosen[0][3]
    fields = ["SPECTRAL_NM%d" % nm for nm in WAVELENGTHS]
    lines = ["CGATS.17", "NUMBER_OF_FIELDS\t%d" % (len(fields) + 1), "BEGIN_DATA_FORMAT",
             "\t".join(["SAMPLE_ID"] + fields), "END_DATA_FORMAT", "NUMBER_OF_SETS\t%d" % len(values), "BEGIN_DATA"]
    for i, value in enumerate(values):
        scale = (1.0 - darker) * (1.0 - uneven * (i % COLUMNS) / (COLUMNS - 1))
        lines.append("\t".join([str(i + 1)] + ["%.5f" % (r * scale) for r in print_spectrum(value)]))
    with open(path, "w") as out:
        out.write("\n".join(lines + ["END_DATA", ""]))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--spectra":
        spectra(sys.argv[2], sys.argv[3], float(sys.argv[4]) if len(sys.argv) > 4 else 0.0,
                float(sys.argv[5]) if len(sys.argv) > 5 else 0.0)
        return
    if not os.path.isdir(COLORIMETRY):
        sys.exit("make_shipped_charts.py: the colorimetric tables are not in %s; set TESSORA_COLORIMETRY to "
                 "their folder" % COLORIMETRY)
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    categories = []
    for name, reference_file, fields, values, pages, tooltip, category in CHARTS:
        write(os.path.join(out, "References", reference_file), reference(name, fields, values, pages))
        write(os.path.join(out, "Targets", name + ".xml"), chart(name, reference_file, fields, values, pages))
        write(os.path.join(out, "StandardTemplates", name + ".xml"), template(name, tooltip, category))
        picture = preview(fields, values, pages)
        write_binary(os.path.join(out, "Previews", name + ".png"), picture)
        write_binary(os.path.join(out, "StandardTemplates", name + ".png"), picture)
        if category not in categories:
            categories.append(category)
    for name, reference_file, fields, values, pages in FORMS:
        forms = os.path.join(out, "Forms")
        write(os.path.join(forms, "References", reference_file), reference(name, fields, values, pages, uniform=True))
        write(os.path.join(forms, "Targets", name + ".xml"), chart(name, reference_file, fields, values, pages))
        write_binary(os.path.join(forms, "Previews", name + ".png"), preview(fields, values, pages))
    write(os.path.join(out, "StandardTemplates", "category.xml"),
          "<TemplateCategories><CategoryList>%s\n</CategoryList></TemplateCategories>\n" % "\n".join(categories))


if __name__ == "__main__":
    main()
