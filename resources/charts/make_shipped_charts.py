#!/usr/bin/python3
"""Writes the chart definitions, references, templates and preview pictures the program ships (run once after a change;
the output is checked in beside this script and embedded by the build).

Every chart is 10 x 10 patches of 10 mm per page (100 x 100 mm), the layout the simulator lays on
its table, so that a first run with the simulator measures a shipped chart. Every patch of a chart
has its own device values.
usage: make_shipped_charts.py [<output folder>]
"""
import itertools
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


CHARTS = [
    # name, reference file, fields, values, pages, tool tip, categories
    ("Tessora CMYK 100", "Tessora CMYK 100.txt", ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"), cmyk_100(), 1,
     "100 CMYK patches of 10 mm on one page", "CMYK"),
    ("Tessora CMYK 200", "Tessora CMYK 200.txt", ("CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"), cmyk_200(), 2,
     "200 CMYK patches of 10 mm on two pages", "CMYK"),
    ("Tessora RGB 100", "Tessora RGB 100.txt", ("RGB_R", "RGB_G", "RGB_B"), rgb_100(), 1,
     "100 RGB patches of 10 mm on one page", "RGB"),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as out:
        out.write(text.replace("\n", "\r\n"))


def reference(name, fields, values, pages):
    assert len(values) == COLUMNS * ROWS * pages and len(set(values)) == len(values), name
    lines = ["CGATS.17", 'ORIGINATOR\t"Tessora"', 'DESCRIPTOR\t"%s"' % name, 'KEYWORD\t"LGOROWLENGTH"',
             "LGOROWLENGTH\t%d" % COLUMNS, "NUMBER_OF_FIELDS\t%d" % (len(fields) + 2), "BEGIN_DATA_FORMAT",
             "\t".join(("SAMPLE_ID", "SAMPLE_NAME") + fields), "END_DATA_FORMAT",
             "NUMBER_OF_SETS\t%d" % len(values), "BEGIN_DATA"]
    for i, value in enumerate(values):
        page, cell = divmod(i, COLUMNS * ROWS)
        row, column = divmod(cell, COLUMNS)
        # Named as the measurement files name the patches: a letter for the line, counted over the
        # pages, and the position in the line ("A2" is the second patch of the first line).
        sample = "%s%d" % (chr(ord("A") + page * ROWS + row), column + 1)
        lines.append("\t".join([str(i + 1), sample] + [str(v) for v in value]))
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


def main():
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
    write(os.path.join(out, "StandardTemplates", "category.xml"),
          "<TemplateCategories><CategoryList>%s\n</CategoryList></TemplateCategories>\n" % "\n".join(categories))


if __name__ == "__main__":
    main()
