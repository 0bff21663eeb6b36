"""A virtual chart lying on the XY table: each patch has a true spectrum, and a reading answers
with the patch under the head, so that wrong patch positions show up in the measured colours.

The chart is given by the table positions of three corners: A (first row, last column side),
B (first row, first column) and C (last row, first column). Patch (c, r) covers the cell between
the fractions c/C .. (c+1)/C from B towards A and r/R .. (r+1)/R from B towards C.

A chart of several pages is one big chart cut into sheets of R rows: page p shows the big chart's
rows (p-1)*R .. p*R-1, so that no patch of one page repeats a patch of another.
"""
import math


def patch_spectrum(column, row):
    """A smooth spectrum per patch (41 values, 380..780 nm): the row sets the lightness (L* 30 to 85 in
    even steps), the column the hue (ten hues around the circle). Any two patches of a 10 x 10 chart
    are more than 5 delta E apart, so the nearest patch to a reading tells where it was taken."""
    lightness = 30.0 + 55.0 * (row % 10) / 9.0
    level = ((lightness + 16.0) / 116.0) ** 3
    hue = 2.0 * math.pi * (column % 10) / 10.0
    amplitude = min(level, 1.0 - level)
    out = []
    for nm in range(380, 781, 10):
        t = (nm - 580.0) / 200.0  # blue-yellow tilt
        bump = math.cos(math.pi * t) - 0.3  # green-magenta
        out.append(max(0.02, min(0.98, level + amplitude * (math.cos(hue) * t + math.sin(hue) * bump))))
    return out


def cgats_spectra(path):
    """The spectra of a CGATS file's data sets, in file order: the fields SPECTRAL_NM380 (or
    SPECTRAL_380, NM_380, ...) to 780 in 10 nm steps, as fractions; a file in per cent (any value
    above 1.5) is scaled down. A missing wavelength is taken from its neighbour below."""
    fields, rows, in_format, in_data = [], [], False, False
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            words = line.split()
            if not words:
                continue
            if words[0] == "BEGIN_DATA_FORMAT":
                in_format = True
            elif words[0] == "END_DATA_FORMAT":
                in_format = False
            elif words[0] == "BEGIN_DATA":
                in_data = True
            elif words[0] == "END_DATA":
                in_data = False
            elif in_format:
                fields += words
            elif in_data:
                rows.append(words)
    columns = {}
    for index, name in enumerate(fields):
        digits = "".join(ch for ch in name.upper().split("_")[-1] if ch.isdigit())
        if name.upper().startswith(("SPECTRAL", "NM")) and digits:
            columns[int(digits)] = index
    if not columns:
        raise ValueError(f"{path}: no spectral fields")
    spectra = []
    for row in rows:
        values, last = [], 0.0
        for nm in range(380, 781, 10):
            if nm in columns and columns[nm] < len(row):
                last = float(row[columns[nm]])
            values.append(last)
        spectra.append(values)
    if any(v > 1.5 for spectrum in spectra for v in spectrum):
        spectra = [[v / 100.0 for v in spectrum] for spectrum in spectra]
    return spectra


def spectra_by_patch(spectra, columns):
    """A chart's spectrum function over the given spectra, row by row (columns a row); patches beyond
    them keep the smooth spectra of patch_spectrum."""
    def spectrum(column, row):
        index = row * columns + column
        return spectra[index] if index < len(spectra) else patch_spectrum(column, row)
    return spectrum


class Chart:
    def __init__(self, a, b, c, columns, rows, spectrum=patch_spectrum, paper=None, page=1):
        self.a, self.b, self.c = a, b, c
        self.columns, self.rows = columns, rows
        self.first_row = (page - 1) * rows
        self.spectrum = spectrum
        self.paper = paper or [0.9] * 41

    def _fractions(self, x, y):
        """(u, v) of the point: u along B->A, v along B->C, by solving the 2x2 system."""
        ux, uy = self.a[0] - self.b[0], self.a[1] - self.b[1]
        vx, vy = self.c[0] - self.b[0], self.c[1] - self.b[1]
        det = ux * vy - uy * vx
        if det == 0:
            return None
        px, py = x - self.b[0], y - self.b[1]
        return (px * vy - py * vx) / det, (ux * py - uy * px) / det

    def patch_at(self, x, y):
        """(column, row) of the patch under the head in the big chart, or None off the sheet."""
        f = self._fractions(x, y)
        if f is None or not (0.0 <= f[0] < 1.0 and 0.0 <= f[1] < 1.0):
            return None
        return int(f[0] * self.columns), self.first_row + int(f[1] * self.rows)

    def spectrum_at(self, x, y):
        patch = self.patch_at(x, y)
        return self.paper if patch is None else self.spectrum(*patch)
