#!/usr/bin/python3
"""Camera images with known truth for the camera tests. Every image is drawn here from a seed, so
tests never depend on pictures from elsewhere; each kind writes its files and a truth JSON.

  camera_images.py chart <out.jpg> [--seed N]            a photographed chart (JFIF JPEG) + <out>.json
  camera_images.py exif <out.jpg> <variant> [--exif-first]
        variant: step1, step3, noaffine, stringnumber, nocode0, nometa   (calibration JSON in the EXIF comment)
  camera_images.py formats <folder>                      jfif.jpg, exiffirst.jpg, image.png, image.gif, short.bin
  camera_images.py grid <out.jpg> --rows R --cols C [--patch mm] [--gap mm] [--resolution mm/px] [--tilt deg]
        [--blur px] [--missing N] [--lowcontrast N] [--strays N] [--grey] [--honeycomb] [--blank-rows r,r] [--seed N]
        a chart of R x C patches as the camera sees it (rows along y, columns along x) + <out>.json with
        the true centres in the order of patch_centers.txt (column by column, bottom row first) and the
        grid's outer corners (top-left, bottom-left, bottom-right, top-right)
  camera_images.py lines <out.jpg> --rows R --cols C [--patch mm] [--gap mm] [--resolution mm/px] [--tilt deg]
        [--blur px] [--grey] [--down] [--no-lines] [--seed N]
        a chart printed with auto-positioning lines (3 mm thick, 3 mm gaps) along two of its edges, the
        vertical line running up from the central point (bottom left) or, with --down, down from it
        (top right) + <out>.json with the target's corners (top-left, bottom-left, bottom-right,
        top-right; the grid of patch pitches), the five line points and the GI= affine of the camera
        (image pixels to 0.1 mm table units, turned by a quarter as the camera sees the table);
        --no-lines draws the same chart without its lines
  camera_images.py pattern <out.png>                     the honeycomb template pattern_small.png (one cell)
  camera_images.py qr <out.jpg> <text> <band> [--blur] [--grey] [--module N]
        a 4000 x 3000 photo with the QR code of <text> inside band <band> (1 to 5) + <out>.json

QR codes come from qrencode and are checked with zbarimg; EXIF comments are written with exiftool.
"""
import argparse
import colorsys
import io
import math
import json
import random
import subprocess
import sys

import numpy
from PIL import Image, ImageDraw, ImageFilter

QR_SIZE = (4000, 3000)
# Rows of each band of the QR position codes, as fractions of the height.
BANDS = {0: (0, 1), 1: (2 / 3, 1), 2: (1 / 2, 5 / 6), 3: (1 / 3, 2 / 3), 4: (1 / 6, 1 / 2), 5: (0, 1 / 3)}


def write_truth(path, truth):
    with open(path.rsplit(".", 1)[0] + ".json", "w") as out:
        json.dump(truth, out, indent=1)


def paper(size, rng):
    """A lit sheet on the table: a soft brightness gradient and sensor noise."""
    w, h = size
    gradient = numpy.linspace(215, 235, w)[None, :] + numpy.linspace(0, 10, h)[:, None]
    noise = rng.normal(0, 2.0, (h, w))
    grey = numpy.clip(gradient + noise, 0, 255).astype(numpy.uint8)
    return Image.fromarray(numpy.dstack([grey, grey, grey]))


def chart(out, seed):
    rng = numpy.random.default_rng(seed)
    r = random.Random(seed)
    image = paper((1200, 900), rng)
    draw = ImageDraw.Draw(image)
    left, top, cols, rows, patch, gap = 150, 120, 10, 7, 80, 10
    for row in range(rows):
        for col in range(cols):
            x, y = left + col * (patch + gap), top + row * (patch + gap)
            draw.rectangle((x, y, x + patch - 1, y + patch - 1), fill=tuple(r.randrange(0, 256) for _ in range(3)))
    right, bottom = left + cols * (patch + gap) - gap, top + rows * (patch + gap) - gap
    image.save(out, "JPEG", quality=92)
    write_truth(out, {"resolution": 0.125, "affineTrans": [0.0, 0.125, 0.0, 0.125, 0.0, 0.0],
                      "size": list(image.size),
                      "frameCorners": [[left, top], [left, bottom], [right, bottom], [right, top]]})


def metadata(variant):
    affine = {"00": 0.0, "01": 8.0, "02": 100.0, "10": 8.0, "11": 0.0, "12": 50.0}
    img = {"resolution": 0.125, "image_step": 3, "affineTrans": affine,
           "calibration_points": {"code": 1, "coordinates": {str(i): {"x": 100 + i, "y": 200 + i} for i in range(4)}}}
    if variant == "step1":
        img["image_step"] = 1
        img["perspectiveTrans"] = {"%d%d" % (i, j): (1.0 if i == j else 0.001 * (i + j)) for i in range(3) for j in range(3)}
        img["imageSize"] = {"w": 640, "h": 480}
    elif variant == "noaffine":
        del img["affineTrans"]
    elif variant == "stringnumber":
        img["resolution"] = "0.125"
    elif variant == "nocode0":
        img["calibration_points"]["code"] = 0
    return {"img": img}


def strip_jfif(data):
    """The same JPEG with its JFIF segment removed, so that the EXIF segment comes first."""
    if data[2:4] == b"\xff\xe0":
        length = int.from_bytes(data[4:6], "big")
        return data[:2] + data[4 + length:]
    return data


def exif(out, variant, exif_first):
    rng = numpy.random.default_rng(7)
    paper((640, 480), rng).save(out, "JPEG", quality=90)
    truth = {"size": [640, 480]}
    if variant != "nometa":
        meta = metadata(variant)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-UserComment=" + json.dumps(meta), out], check=True)
        truth["metadata"] = meta
    if exif_first:
        with open(out, "rb") as f:
            data = strip_jfif(f.read())
        with open(out, "wb") as f:
            f.write(data)
    write_truth(out, truth)


def formats(folder):
    rng = numpy.random.default_rng(3)
    paper((321, 123), rng).save(folder + "/jfif.jpg", "JPEG")
    buffer = io.BytesIO()
    paper((333, 222), rng).save(buffer, "JPEG")
    with open(folder + "/exiffirst.jpg", "wb") as f:
        f.write(strip_jfif(buffer.getvalue()))
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-UserComment=camera", folder + "/exiffirst.jpg"],
                   check=True)
    with open(folder + "/exiffirst.jpg", "rb") as f:
        data = strip_jfif(f.read())
    with open(folder + "/exiffirst.jpg", "wb") as f:
        f.write(data)
    paper((517, 300), rng).save(folder + "/image.png")
    paper((300, 517), rng).convert("P").save(folder + "/image.gif")
    with open(folder + "/short.bin", "wb") as f:
        f.write(b"\xff\xd8\xff\xe0" + bytes(19))
    write_truth(folder + "/formats.json", {"jfif.jpg": [321, 123], "exiffirst.jpg": [333, 222],
                                           "image.png": [517, 300], "image.gif": [300, 517]})


def codecs(folder):
    """Every kind of JPEG and PNG file the library may meet, for comparing its decoding with OpenCV's."""
    rng = numpy.random.default_rng(5)
    colour = Image.fromarray(rng.integers(0, 256, (61, 97, 3), dtype=numpy.uint8))
    names = []

    def save(image, name, **options):
        image.save(folder + "/" + name, **options)
        names.append(name)

    save(colour, "baseline.jpg", quality=90)
    save(colour, "progressive.jpg", quality=80, progressive=True)
    save(colour.convert("L"), "grey.jpg")
    save(colour, "subsampled444.jpg", subsampling=0)
    for orientation in (3, 6, 8):
        name = "orientation%d.jpg" % orientation
        save(colour, name)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-n", "-Orientation=%d" % orientation,
                        folder + "/" + name], check=True)
    save(colour, "rgb.png")
    save(colour.convert("L"), "grey.png")
    save(colour.convert("LA"), "greyalpha.png")
    save(colour.convert("RGBA"), "rgba.png")
    save(colour.convert("P"), "palette.png")
    save(colour.convert("1"), "bilevel.png")
    wide = (numpy.asarray(colour.convert("L"), dtype=numpy.uint16) * 257 + rng.integers(0, 257, (61, 97))).astype(numpy.uint16)
    save(Image.fromarray(wide, "I;16"), "grey16.png")
    write_truth(folder + "/codecs.json", names)


HONEYCOMB_SPACING = 23.6  # pixels between neighbouring cell centres, as the recognizer assumes
SIN60 = math.sqrt(3) / 2


def hexagon(cx, cy, t):
    """A pointy-top cell of flat-to-flat width t around (cx, cy)."""
    radius = t / math.sqrt(3)
    return [(cx + radius * math.cos(math.radians(30 + 60 * k)), cy + radius * math.sin(math.radians(30 + 60 * k)))
            for k in range(6)]


def honeycomb_lines(size, scale, place, first, width, height, t):
    """A mask of the cell outlines over the chart (rows t sin 60 apart, every other one shifted by
    half a cell), drawn at `scale`; a cell is centred on `first` (chart coordinates), and cells
    whose centres lie on the chart are drawn."""
    mask = Image.new("L", (size[0] * scale, size[1] * scale), 0)
    draw = ImageDraw.Draw(mask)
    rows = int(height / (t * SIN60)) + 2
    cols = int(width / t) + 2
    for row in range(-2, rows):
        for col in range(-2, cols):
            x, y = first[0] + col * t + (t / 2 if row % 2 else 0), first[1] + row * t * SIN60
            if not (0 <= x <= width and 0 <= y <= height):
                continue
            corners = [place(cx, cy) for cx, cy in hexagon(x, y, t)]
            draw.polygon([(a * scale, b * scale) for a, b in corners], outline=255, width=scale)
    return mask


def pattern(out):
    """pattern_small.png: one honeycomb cell of a 31 x 29 template, with the outlines of its
    neighbours as the chart shows them. The recognizer adds (15, 14) to the truncated centre of each
    match blob; the cell is centred half a pixel before pixel (15, 14), so that the truncation's
    half pixel on average comes back."""
    size, scale, t = (31, 29), 4, HONEYCOMB_SPACING
    base = Image.new("L", (size[0] * scale, size[1] * scale), 150)
    draw = ImageDraw.Draw(base)
    cx, cy = 15.0, 14.0  # pixel (15, 14) covers [15, 16) x [14, 15)
    for row in range(-2, 3):
        for col in range(-2, 3):
            x, y = cx + col * t + (t / 2 if row % 2 else 0), cy + row * t * SIN60
            draw.polygon([(a * scale, b * scale) for a, b in hexagon(x, y, t)], outline=90, width=scale)
    base.resize(size, Image.LANCZOS).save(out)


def grid(out, o):
    """A chart photographed by the camera: patches of o.patch mm with o.gap mm separators at
    o.resolution mm per pixel, turned by o.tilt degrees about the chart centre. A honeycomb chart
    has its patches on a lattice of cells HONEYCOMB_SPACING pixels apart: two cells across, two cell
    rows down, each patch centred on a cell."""
    rng = numpy.random.default_rng(o.seed)
    r = random.Random(o.seed)
    rows, cols = o.rows, o.cols
    gap_px = o.gap / o.resolution
    if o.honeycomb:
        pitch_x, pitch_y = 2 * HONEYCOMB_SPACING, 2 * HONEYCOMB_SPACING * SIN60
    else:
        pitch_x = pitch_y = (o.patch + o.gap) / o.resolution
    patch_x, patch_y = pitch_x - gap_px, pitch_y - gap_px
    width_px = cols * pitch_x - gap_px
    height_px = rows * pitch_y - gap_px
    margin = 30 / o.resolution
    size = (int(width_px + 2 * margin), int(height_px + 2 * margin))
    image = paper(size, rng)
    scale = 4  # drawn four times larger, then reduced: smooth edges
    big = image.resize((size[0] * scale, size[1] * scale))
    draw = ImageDraw.Draw(big)
    cx, cy = size[0] / 2, size[1] / 2
    angle = math.radians(o.tilt)
    cos, sin = math.cos(angle), math.sin(angle)

    def place(x, y):
        dx, dy = x - width_px / 2, y - height_px / 2
        return cx + dx * cos - dy * sin, cy + dx * sin + dy * cos

    cells = [(row, col) for row in range(rows) for col in range(cols)]
    missing = set(r.sample(cells, o.missing)) if o.missing else set()
    blank = {int(v) for v in o.blank_rows.split(",") if v != ""}
    missing |= {(row, col) for row, col in cells if row in blank}
    faint = set(r.sample([c for c in cells if c not in missing], o.lowcontrast)) if o.lowcontrast else set()
    centres = {}
    extra = [(rows + 1, col) for col in range(o.strays)]  # a short stray row below the chart
    for row, col in cells + extra:
        x0, y0 = col * pitch_x, row * pitch_y
        corners = [place(x0, y0), place(x0, y0 + patch_y), place(x0 + patch_x, y0 + patch_y), place(x0 + patch_x, y0)]
        centre = place(x0 + patch_x / 2, y0 + patch_y / 2)
        if (row, col) in cells:
            # Pixel i covers [i, i + 1) here; image code puts pixel i's centre at i.
            centres[(row, col)] = (centre[0] - 0.5, centre[1] - 0.5)
        if (row, col) in missing:
            continue
        if (row, col) in faint:
            colour = (196, 196, 200)
        else:
            hue = r.random()
            colour = tuple(int(v * 255) for v in colorsys.hsv_to_rgb(hue, r.uniform(0.5, 1.0), r.uniform(0.25, 0.85)))
        draw.polygon([(x * scale, y * scale) for x, y in corners], fill=colour)
    image = big.resize(size, Image.LANCZOS)
    if o.honeycomb:
        mask = honeycomb_lines(size, scale, place, (patch_x / 2, patch_y / 2), width_px, height_px,
                               HONEYCOMB_SPACING).resize(size, Image.LANCZOS)
        shade = 1 - 0.45 * numpy.asarray(mask, dtype=numpy.float64)[:, :, None] / 255
        image = Image.fromarray(numpy.clip(numpy.asarray(image) * shade, 0, 255).astype(numpy.uint8))
    if o.blur:
        image = image.filter(ImageFilter.GaussianBlur(o.blur))
    if o.grey:
        image = image.convert("L")
    image.save(out, "JPEG", quality=92)
    order = [centres[(rows - 1 - k % rows, k // rows)] for k in range(rows * cols)]
    truth = {"rows": rows, "cols": cols, "size": list(size), "centres": [[x, y] for x, y in order],
             "missing": sorted([list(m) for m in missing]), "faint": sorted([list(f) for f in faint]),
             "patchPx": [patch_x, patch_y], "pitchPx": [pitch_x, pitch_y],
             "patchMm": [patch_x * o.resolution, patch_y * o.resolution], "gapMm": o.gap,
             "corners": [[x - 0.5, y - 0.5] for x, y in (place(0, 0), place(0, height_px), place(width_px, height_px),
                                                         place(width_px, 0))]}
    write_truth(out, truth)


MARK_MM = 3.0        # thickness of the auto-positioning lines and length of their gaps
LINE_OFFSET_MM = 4.5  # from a target edge to the middle of the line along it
TABLE_UNIT_MM = 0.1


def lines(out, o):
    """A chart with its auto-positioning lines. In chart pixels (y down, origin at the target's
    top-left corner, the target W x H pitches): the lines cross at the central point C, one line
    offset outside each of two edges. Along each line, gaps one mark long lie at C, at the external
    point E one target width (height) from C, and at the internal point I two line offsets before
    E; the line ends one mark past C and a little past E."""
    rng = numpy.random.default_rng(o.seed)
    r = random.Random(o.seed)
    rows, cols = o.rows, o.cols
    pitch = (o.patch + o.gap) / o.resolution
    gap_px, patch_px = o.gap / o.resolution, o.patch / o.resolution
    mark, offset = MARK_MM / o.resolution, LINE_OFFSET_MM / o.resolution
    width, height = cols * pitch, rows * pitch
    margin = offset + 6 * mark + 15 / o.resolution
    size = (int(width + 2 * margin), int(height + 2 * margin))
    image = paper(size, rng)
    scale = 4
    big = image.resize((size[0] * scale, size[1] * scale))
    draw = ImageDraw.Draw(big)
    angle = math.radians(o.tilt)
    cos, sin = math.cos(angle), math.sin(angle)

    def place(x, y):
        dx, dy = x - width / 2, y - height / 2
        return size[0] / 2 + dx * cos - dy * sin, size[1] / 2 + dx * sin + dy * cos

    def polygon(points, colour):
        draw.polygon([(x * scale, y * scale) for x, y in (place(*p) for p in points)], fill=colour)

    for row in range(rows):
        for col in range(cols):
            x0, y0 = col * pitch + gap_px / 2, row * pitch + gap_px / 2
            hue = r.random()
            colour = tuple(int(v * 255) for v in colorsys.hsv_to_rgb(hue, r.uniform(0.5, 1.0), r.uniform(0.25, 0.85)))
            polygon([(x0, y0), (x0, y0 + patch_px), (x0 + patch_px, y0 + patch_px), (x0 + patch_px, y0)], colour)

    if o.down:  # central point top right, lines to the left and downwards
        c, h, v = (width + offset, -offset), (-1, 0), (0, 1)
    else:       # central point bottom left, lines to the right and upwards
        c, h, v = (-offset, height + offset), (1, 0), (0, -1)

    def along(p, d, k):
        return p[0] + d[0] * k, p[1] + d[1] * k

    eh, ev = along(c, h, width), along(c, v, height)
    ih, iv = along(eh, h, -2 * offset), along(ev, v, -2 * offset)

    def square(p, d, start, end, colour):
        """The part of the line from `start` to `end` along direction d from p, one mark thick."""
        n = (-d[1], d[0])
        a, b = along(p, d, start), along(p, d, end)
        polygon([along(a, n, -mark / 2), along(a, n, mark / 2), along(b, n, mark / 2), along(b, n, -mark / 2)],
                colour)

    if not o.no_lines:
        ink, white = (25, 25, 25), (228, 228, 228)
        for d, e in ((h, width), (v, height)):
            square(c, d, -1.5 * mark, e + 2.5 * mark, ink)
        for p, d in ((c, h), (eh, h), (ih, h), (ev, v), (iv, v)):
            square(p, d, -mark / 2, mark / 2, white)
        square(c, v, -mark / 2, mark / 2, white)
    image = big.resize(size, Image.LANCZOS)
    if o.blur:
        image = image.filter(ImageFilter.GaussianBlur(o.blur))
    if o.grey:
        image = image.convert("L")
    image.save(out, "JPEG", quality=92)

    def pixel(p):
        x, y = place(*p)
        return [x - 0.5, y - 0.5]

    units = o.resolution / TABLE_UNIT_MM
    write_truth(out, {"size": list(size), "resolution": o.resolution, "rows": rows, "cols": cols,
                      "corners": [pixel(p) for p in ((0, 0), (0, height), (width, height), (width, 0))],
                      "points": [pixel(p) for p in (c, ih, eh, iv, ev)], "markPx": mark,
                      "affineTrans": [0.0, units, 100.0, units, 0.0, 50.0]})


def qr_symbol(text, module):
    png = subprocess.run(["qrencode", "-o", "-", "-t", "PNG", "-l", "L", "-m", "4", "-s", str(module), text],
                         check=True, capture_output=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA").convert("L")


def zbar_text(path):
    run = subprocess.run(["zbarimg", "--raw", "-q", path], capture_output=True)
    return run.stdout.decode("latin-1")


def qr(out, text, band, blur, grey, module):
    rng = numpy.random.default_rng(11)
    image = paper(QR_SIZE, rng)
    symbol = qr_symbol(text, module)
    w, h = QR_SIZE
    first, last = BANDS[band]
    y = int(h * first) + (int(h * last) - int(h * first) - symbol.height) // 2
    x = w - symbol.width - 200
    if blur:
        # A grey print under soft focus: dark modules at 60, light at 220.
        symbol = symbol.point(lambda v: 60 + v * 160 // 255).filter(ImageFilter.GaussianBlur(blur))
    image.paste(symbol.convert("RGB"), (x, y))
    if grey:
        image = image.convert("L")
    image.save(out, "JPEG", quality=92)
    write_truth(out, {"text": text, "band": band, "box": [x, y, x + symbol.width, y + symbol.height],
                      "size": list(QR_SIZE), "zbarimg": zbar_text(out)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind")
    parser.add_argument("args", nargs="*")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--exif-first", action="store_true")
    parser.add_argument("--blur", type=float, default=0)
    parser.add_argument("--grey", action="store_true")
    parser.add_argument("--honeycomb", action="store_true")
    parser.add_argument("--blank-rows", default="")
    parser.add_argument("--module", type=int, default=6)
    parser.add_argument("--down", action="store_true")
    parser.add_argument("--no-lines", action="store_true")
    for name, default in (("--rows", 6), ("--cols", 4), ("--missing", 0), ("--lowcontrast", 0), ("--strays", 0)):
        parser.add_argument(name, type=int, default=default)
    for name, default in (("--patch", 8.0), ("--gap", 1.5), ("--resolution", 0.25), ("--tilt", 0.0)):
        parser.add_argument(name, type=float, default=default)
    o = parser.parse_args()
    if o.kind == "chart":
        chart(o.args[0], o.seed)
    elif o.kind == "exif":
        exif(o.args[0], o.args[1], o.exif_first)
    elif o.kind == "formats":
        formats(o.args[0])
    elif o.kind == "codecs":
        codecs(o.args[0])
    elif o.kind == "pattern":
        pattern(o.args[0])
    elif o.kind == "grid":
        grid(o.args[0], o)
    elif o.kind == "lines":
        lines(o.args[0], o)
    elif o.kind == "qr":
        qr(o.args[0], o.args[1], int(o.args[2]), o.blur, o.grey, o.module)
    else:
        sys.exit("unknown kind " + o.kind)


if __name__ == "__main__":
    main()
