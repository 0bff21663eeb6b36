#!/usr/bin/python3
"""The simulator's table and virtual chart: limits, moves and the patch under the head."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "simulator"))
from kandrelsim.chart import Chart, cgats_spectra, patch_spectrum, spectra_by_patch  # noqa: E402
from kandrelsim.table import Table  # noqa: E402


class TableTest(unittest.TestCase):
    def test_absolute_move_stops_at_the_limit(self):
        t = Table(max_x=4000, max_y=3000)
        self.assertTrue(t.command("PA5000,100;\n"))
        self.assertEqual(t.position_reply(), "GXY=4000,100")

    def test_relative_move_beyond_the_travel_is_refused(self):
        t = Table(max_x=4000, max_y=3000, home=(10, 0))
        self.assertFalse(t.command("PR-20,0;\n"))
        self.assertEqual((t.x, t.y), (10, 0))
        t.move_absolute(3980, 0)
        self.assertTrue(t.command("PR20,0;\n"))
        self.assertFalse(t.command("PR1,0;\n"))

    def test_garbled_move_is_refused(self):
        self.assertFalse(Table().command("PX1,2;"))


class ChartTest(unittest.TestCase):
    # Corners as in the library's examples: A (1000, 500), B (3000, 500), C (3000, 2500).
    chart = Chart((1000, 500), (3000, 500), (3000, 2500), 10, 10)

    def test_patch_centres_lie_in_their_patches(self):
        self.assertEqual(self.chart.patch_at(2900, 600), (0, 0))
        self.assertEqual(self.chart.patch_at(1100, 2400), (9, 9))
        self.assertEqual(self.chart.spectrum_at(1100, 2400), patch_spectrum(9, 9))

    def test_off_the_chart_reads_paper(self):
        self.assertIsNone(self.chart.patch_at(2900, 400))
        self.assertEqual(self.chart.spectrum_at(3100, 600), self.chart.paper)

    def test_neighbouring_patches_differ(self):
        self.assertNotEqual(patch_spectrum(0, 0), patch_spectrum(1, 0))
        self.assertNotEqual(patch_spectrum(0, 0), patch_spectrum(0, 1))

    def test_each_page_shows_its_own_rows_of_the_big_chart(self):
        # A chart of 10 x 5 patches per sheet: the same spot of page 2 lies five rows further on.
        pages = [Chart((1000, 500), (3000, 500), (3000, 1500), 10, 5, page=p) for p in (1, 2)]
        self.assertEqual(pages[0].patch_at(2900, 600), (0, 0))
        self.assertEqual(pages[1].patch_at(2900, 600), (0, 5))
        self.assertEqual(pages[1].patch_at(1100, 1400), (9, 9))
        centres = [(3000 - 100 - 200 * c, 500 + 100 + 200 * r) for r in range(5) for c in range(10)]
        spectra = [tuple(page.spectrum_at(x, y)) for page in pages for (x, y) in centres]
        self.assertEqual(len(set(spectra)), 100)

    def test_a_cgats_file_gives_the_patches_their_spectra_row_by_row(self):
        # Two sets in per cent under their own field names, on a 2 x 2 chart: the others keep theirs.
        wavelengths = range(380, 781, 10)
        fields = "SAMPLE_ID " + " ".join(f"SPECTRAL_NM{nm}" for nm in wavelengths)
        rows = ["1 " + " ".join("50" for _ in wavelengths), "2 " + " ".join(str(nm / 10.0) for nm in wavelengths)]
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("CGATS.17\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + "\n".join(rows) + "\nEND_DATA\n")
        try:
            spectra = cgats_spectra(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(spectra[0], [0.5] * 41)
        self.assertAlmostEqual(spectra[1][40], 0.78)
        chart = Chart((1000, 500), (3000, 500), (3000, 2500), 2, 2, spectrum=spectra_by_patch(spectra, 2))
        self.assertEqual(chart.spectrum_at(2900, 600), [0.5] * 41)  # column 0, row 0
        self.assertAlmostEqual(chart.spectrum_at(1100, 600)[0], 0.38)  # column 1, row 0
        self.assertEqual(chart.spectrum_at(2900, 2400), patch_spectrum(0, 1))


if __name__ == "__main__":
    unittest.main()
