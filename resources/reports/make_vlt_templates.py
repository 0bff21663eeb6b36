#!/usr/bin/python3
"""Writes the shipped QC report template "VLTReport.xml" of every report type.

All eleven come from this one source: the same header, the type's own criteria (value, tolerance
and status picture of each) and the same two-column patch table. Geometry is in quarter millimetres
on an A4 page.

With --job-templates it writes the output-control job templates instead, one per report type
(<report type>.xml, which sets the job's "VLTReportType") and their "category.xml".

With --pq-job-templates it writes the image-quality job template "Fogra_M-Score.xml" and its
"category.xml".

Usage: make_vlt_templates.py <output folder>   (writes <output>/<report type>/VLTReport.xml)
       make_vlt_templates.py --job-templates <output folder>
       make_vlt_templates.py --pq-job-templates <output folder>
       make_vlt_templates.py --list            (the report types, one a line)
"""
import pathlib
import sys
from xml.sax.saxutils import quoteattr

# id -> (label, value name, tolerance name, picture name); None where the report has no such field.
CRITERIA = {
    0: ("Average \u0394E, all patches", "TAG_ERROR_AVERAGE_TOTAL", "TAG_TOL_AVG_TOT", "TAG_AVERAGE_SUMMARY_IMG"),
    1: ("Maximum \u0394E, all patches", "TAG_ERROR_MAXIMUM_TOTAL", "TAG_TOL_MAX_TOT", "TAG_MAXIMUM_SUMMARY_IMG"),
    2: ("Average \u0394E, grey balance", "TAG_ERROR_AVERAGE_GRAYSCALE", "TAG_TOL_AVG_GRAY", "TAG_AVERAGE_GRAY_SUMMARY_IMG"),
    3: ("Average \u0394C, grey balance", "TAG_ERROR_AVERAGE_GRAYSCALE_C", "TAG_TOL_AVG_GRAY_C", "TAG_AVERAGE_GRAY_C_SUMMARY_IMG"),
    4: ("Maximum \u0394E, paper white", "TAG_ERROR_MEDIA", "TAG_TOL_MAX_MEDIA", "TAG_MEDIA_SUMMARY_IMG"),
    5: ("Maximum \u0394E, solids and overprints", "TAG_ERROR_PRIMARIES", "TAG_TOL_MAX_PRIM", "TAG_TOL_IMG_MAX_PRIM"),
    6: ("Maximum \u0394H, solids and overprints", "TAG_ERROR_PRIMARIES_H", "TAG_TOL_MAX_PRIM_H", "TAG_TOL_IMG_MAX_PRIM_H"),
    7: ("Average \u0394E, media relative", "TAG_ERROR_AVERAGE_TOTAL_REL", None, None),
    8: ("95th percentile \u0394E", "TAG_ERROR_QUANTILE95", "TAG_TOL_ERROR_QUANTILE95", "TAG_TOL_IMG_ERROR_QUANTILE95"),
    12: ("Maximum \u0394E, grey patches", "TAG_ERROR_AVERAGE_GRAYSCALE_IDE", "TAG_TOL_AVG_GRAYIDE", "TAG_AVERAGE_GRAY_IDE_IMG"),
    13: ("\u0394E, grey C75 M66 Y66", "TAG_ERROR_AVERAGE_GRAYSCALE_IDE_SPECIAL", "TAG_TOL_IDE_GRAY_SPECIAL",
         "TAG_AVERAGE_SPECIAL_GRAY_IDE_IMG"),
    14: ("Paper white \u0394L*, \u0394a*, \u0394b*", None, None, "TAG_TOL_IMG_MAX_MEDIAIDE"),
    15: ("Average w\u0394L*", "TAG_ERROR_AVERAGE_WDLSTAR", "TAG_TOL_AVERAGE_WDLSTAR", "TAG_TOL_IMG_AVERAGE_WDLSTAR"),
    16: ("Maximum w\u0394L*", "TAG_ERROR_MAX_WDLSTAR", "TAG_TOL_MAX_WDLSTAR", "TAG_TOL_IMG_MAX_WDLSTAR"),
    17: ("Average w\u0394Ch", "TAG_ERROR_AVERAGE_WDCH", "TAG_TOL_AVERAGE_WDCH", "TAG_TOL_IMG_AVERAGE_WDCH"),
    18: ("Maximum w\u0394Ch", "TAG_ERROR_MAX_WDCH", "TAG_TOL_MAX_WDCH", "TAG_TOL_IMG_MAX_WDCH"),
    19: ("Maximum, CMY solids", "TAG_ERROR_MAX_G7_CMY_SOLIDS", "TAG_TOL_MAX_G7_CMY_SOLIDS", "TAG_TOL_IMG_MAX_G7_CMY_SOLIDS"),
    20: ("Maximum, RGB overprints", "TAG_ERROR_MAX_G7_RGB_SOLIDS", "TAG_TOL_MAX_G7_RGB_SOLIDS", "TAG_TOL_IMG_MAX_G7_RGB_SOLIDS"),
    21: ("Maximum, K solid", "TAG_ERROR_G7_K_SOLIDS", "TAG_TOL_G7_K_SOLIDS", "TAG_TOL_IMG_G7_K_SOLIDS"),
}

# The FOGRA PSD 2022 criteria: value TAG_ERROR_<stem>, tolerance TAG_TOL_<stem>, picture TAG_TOL_IMG_<stem>.
FOGRA_2022 = [
    (22, "Contract proof: maximum \u0394E, paper white", "CP_PAPERWHITE_MAX_E00"),
    (23, "Contract proof: maximum \u0394E, all patches", "CP_ALL_MAX_E00"),
    (24, "Contract proof: average \u0394E, all patches", "CP_ALL_AVG_E00"),
    (25, "Contract proof: maximum grey balance", "CP_GRAYSCALE_MAX_CH"),
    (26, "Contract proof: average grey balance", "CP_GRAYSCALE_AVG_CH"),
    (27, "Contract proof: maximum \u0394H, solids", "CP_PRIMARIES_MAX_H"),
    (28, "Contract proof: maximum \u0394E, solids", "CP_PRIMARIES_MAX_E00"),
    (29, "Validation print: maximum \u0394E, paper white", "VP_PAPERWHITE_MAX_E00"),
    (30, "Validation print: average \u0394E, non-boundary", "VP_NOBOUNDARYCOLORS_AVG_E00"),
    (31, "Validation print: 95th percentile, non-boundary", "VP_NOBOUNDARYCOLORS_QUANTILE95_E00"),
    (32, "Validation print: maximum grey balance", "VP_GRAYSCALE_MAX_CH"),
    (33, "Validation print: average grey balance", "VP_GRAYSCALE_AVG_CH"),
    (34, "Side by side: maximum \u0394E, paper white", "MA_PAPERWHITE_MAX_E00"),
    (35, "Side by side: maximum \u0394E, all patches", "MA_ALL_MAX_E00"),
    (36, "Side by side: average \u0394E, all patches", "MA_ALL_AVG_E00"),
    (37, "Side by side: 95th percentile \u0394E", "MA_ALL_QUANTILE95_E00"),
    (38, "Side by side: maximum grey balance", "MA_GRAYSCALE_MAX_CH"),
    (39, "Media relative: average \u0394E", "MR_ALL_AVG_E00"),
    (40, "Media relative: 95th percentile \u0394E", "MR_ALL_QUANTILE95_E00"),
    (41, "Media relative: maximum grey balance", "MR_GRAYSCALE_MAX_CH"),
    (42, "Media relative: white point", "MR_WHITEPOINT"),
    (43, "Media relative: black point", "MR_BLACKPOINT"),
]
FOGRA_EXCEPTIONS = {
    34: {"tolerance": "TAG_TOL_MA_PAPERWHITE_E00", "picture": "TAG_TOL_IMG_MA_PAPERWHITE_E00"},
    38: {"tolerance": "TAG_TOL_MA_GRAYSCALE_E_TOL_MAX_CH"},
    41: {"tolerance": "TAG_TOL_MR_GRAYSCALE_E_TOL_MAX_CH", "picture": "TAG_TOL_IMG_MR_GRAYSCALE_E_TOL_IMG_MAX_CH"},
}
for cid, label, stem in FOGRA_2022:
    other = FOGRA_EXCEPTIONS.get(cid, {})
    CRITERIA[cid] = (label, "TAG_ERROR_" + stem, other.get("tolerance", "TAG_TOL_" + stem),
                     other.get("picture", "TAG_TOL_IMG_" + stem))

G7 = [15, 16, 17, 18, 19, 20, 21]
# A type shows the criteria its own tolerance-set editor sets limits for, and those its verdict
# judges: the 95th percentile is no limit of QUENVARI_VLT's or FOGRA_PSD's sets.
REPORT_TYPES = {
    "QUENVARI_VLT": [0, 1, 2, 3, 4, 5, 6],
    "FOGRA_PSD": [0, 1, 4, 5, 6],
    "FOGRA_PSD_REL": [7, 0, 1, 4, 5, 8],
    "IDEAllianceCW_2013": [0, 1, 5, 2, 12, 13, 14],
    "IDEAllianceDCS_2009": [0, 1, 5, 2, 12, 13, 14],
    "IDEAllianceG7MasterPassFail-Colorspace-Proof": G7 + [0, 1, 8],
    "IDEAllianceG7MasterPassFail-Colorspace-Press": G7 + [0, 1, 8],
    "IDEAllianceG7MasterPassFail-Targeted": G7,
    "FOGRA_PSD_2022": list(range(22, 44)),
    "FOGRA_PSD_2022_Side-by-Side": list(range(34, 39)),
    "FOGRA_PSD_2022_mediarelative": list(range(39, 44)),
}

HEADER = [
    ("Measurement", "Measurement"), ("Date / time", "DateTime"), ("Printer", "Printer"), ("Media", "Media"),
    ("Reference", "Reference"), ("Evaluation", "Evaluation"), ("Control strip", "ControlStrip"),
    ("Tolerance set", "ToleranceSet"), ("Colour difference", "ColorDifferenceFormula"),
    ("Instrument", "MeasurementDevice"), ("Backing", "MeasCondBacking"), ("Program", "TessoraVersion"),
]
# One half of the patch table: (name without the R prefix, caption, left offset, width).
PATCH_COLUMNS = [
    ("TAG_PATCH_COUNTER_NAME", "Patch", 0, 64),
    ("TAG_PATCH_COUNTER_COLOR", "", 66, 26),
    ("TAG_PATCH_COUNTER_REFL", "Ref L*", 94, 38), ("TAG_PATCH_COUNTER_REFA", "a*", 132, 38),
    ("TAG_PATCH_COUNTER_REFB", "b*", 170, 38), ("TAG_PATCH_COUNTER_SMPL", "L*", 208, 38),
    ("TAG_PATCH_COUNTER_SMPA", "a*", 246, 38), ("TAG_PATCH_COUNTER_SMPB", "b*", 284, 38),
    ("TAG_PATCH_COUNTER_DELTAE", "\u0394E", 322, 34),
    ("TAG_PATCH_COUNTER_IMAGE", "", 360, 12),
]
# Both halves within the page's printable width (840 less two margins of 40).
HALF_WIDTH = 380
assert HALF_WIDTH + PATCH_COLUMNS[-1][2] + PATCH_COLUMNS[-1][3] <= 760
ROW = 16


def field(name, value, left, top, width, height, size=8, bold=False, image=False, align=None):
    attributes = [("name", name)]
    if image:
        attributes.append(("type", "labelImage"))
    attributes += [("value", value), ("left", str(left)), ("top", str(top)), ("width", str(width)),
                   ("height", str(height))]
    if not image:
        attributes.append(("fontSize", str(size)))
        if bold:
            attributes.append(("fontBold", "1"))
        if align:
            attributes.append(("aligmentH", align))
    return "      <Field " + " ".join(f"{k}={quoteattr(v)}" for k, v in attributes) + "/>"


def template(report_type):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Reports>",
             '  <Report pageWidth="840" pageHeight="1188" marginsLeft="40" marginsRight="40" marginsTop="40" '
             'marginsBottom="40">',
             '    <ReportBand name="pageHeader" type="PageHeader" height="90">',
             field("title", "Quality Control Report", 0, 0, 560, 40, 14, True),
             field("reportType", report_type, 0, 44, 560, 30, 9),
             field("verdict", "[TAG_IMAGE_GLOBAL_PASSED]", 680, 0, 80, 80, image=True),
             "    </ReportBand>"]

    criteria = REPORT_TYPES[report_type]
    header_height = 24 * len(HEADER)
    title_height = header_height + 40 + ROW * 2 * (len(criteria) + 1)
    lines.append(f'    <ReportBand name="summary" type="ReportTitle" height="{title_height}">')
    for i, (caption, name) in enumerate(HEADER):
        top = 24 * i
        lines.append(field(f"caption{name}", caption, 0, top, 180, 22, 8, True))
        lines.append(field(f"value{name}", f"[{name}]", 180, top, 580, 22, 8))
    top = header_height + 20
    lines.append(field("criterionCaption", "Criterion", 0, top, 420, 30, 8, True))
    lines.append(field("valueCaption", "Value", 430, top, 120, 30, 8, True, align="hRight"))
    lines.append(field("toleranceCaption", "Tolerance", 560, top, 120, 30, 8, True, align="hRight"))
    for n, cid in enumerate(criteria):
        label, value, tolerance, picture = CRITERIA[cid]
        top = header_height + 20 + ROW * 2 * (n + 1)
        lines.append(field(f"criterion{cid}", label, 0, top, 420, 30, 8))
        if value:
            lines.append(field(f"value{cid}", f"[{value}]", 430, top, 120, 30, 8, align="hRight"))
        if tolerance:
            lines.append(field(f"tolerance{cid}", f"[{tolerance}]", 560, top, 120, 30, 8, align="hRight"))
        if picture:
            lines.append(field(f"status{cid}", f"[{picture}]", 700, top + 6, 15, 14, image=True))
    lines.append("    </ReportBand>")

    lines.append('    <ReportBand name="patchHeader" type="MasterHeader" height="30" bandNo="1">')
    for prefix, offset in (("", 0), ("R", HALF_WIDTH)):
        for name, caption, left, width in PATCH_COLUMNS:
            if caption:
                lines.append(field(f"{prefix}caption{name}", caption, offset + left, 0, width, 26, 6, True))
    lines.append("    </ReportBand>")
    lines.append(f'    <ReportBand name="patches" type="MasterData" height="{ROW + 4}" bandNo="1">')
    for prefix, offset in (("", 0), ("R", HALF_WIDTH)):
        for name, _, left, width in PATCH_COLUMNS:
            picture = name in ("TAG_PATCH_COUNTER_COLOR", "TAG_PATCH_COUNTER_IMAGE")
            full = prefix + name
            height = ROW if picture else ROW + 2
            lines.append(field(full, f"[{full}]", offset + left, 1, width, height, 6, image=picture))
    lines.append("    </ReportBand>")

    lines += ['    <ReportBand name="pageFooter" type="PageFooter" height="40">',
              field("pages", "<Page> / <TotalPages>", 640, 0, 120, 30, 7, align="hRight"),
              "    </ReportBand>", "  </Report>", "</Reports>", ""]
    return "\n".join(lines)


def job_template_category(report_type):
    if report_type.startswith("FOGRA"):
        return "FOGRA"
    if report_type.startswith("IDEAlliance"):
        return "Idealliance"
    return "Quenvari"


# The shipped chart every job template measures (charts/make_shipped_charts.py), and the media mode.
JOB_CHART = "Tessora CMYK 100"


def job_template(report_type):
    # A complete job: the chart, the report type and the type's own shipped tolerance set
    # (MakeToleranceSets names it after the type). Its first measurement becomes its reference.
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<StandardTemplate>",
        "  <Chart>%s</Chart>" % JOB_CHART,
        "  <Category>%s</Category>" % job_template_category(report_type),
        "  <ToolTip>Output control with the %s report on the chart %s</ToolTip>" % (report_type, JOB_CHART),
        "  <VLTReportType>%s</VLTReportType>" % report_type,
        "  <VLTTolerance>%s</VLTTolerance>" % report_type,
        "  <VLTEvaluation>%s</VLTEvaluation>" % ("relative" if "REL" in report_type or "relative" in report_type else "absolute"),
        "  <Save_Lab>1</Save_Lab>",
        "  <Save_Spectral>1</Save_Spectral>",
        "</StandardTemplate>",
        ""])


def job_template_files():
    """File name -> text of every job template and the category list."""
    files = {report_type + ".xml": job_template(report_type) for report_type in REPORT_TYPES}
    categories = []
    for report_type in REPORT_TYPES:
        if job_template_category(report_type) not in categories:
            categories.append(job_template_category(report_type))
    files["category.xml"] = ("<TemplateCategories><CategoryList>" + "".join(c + "\n" for c in categories)
                             + "</CategoryList></TemplateCategories>\n")
    return files


# The image-quality test form (charts/make_shipped_charts.py): one tint on every patch, whose
# evenness the M-Score rates.
PQ_FORM = "Tessora Uniformity 100"


def pq_job_template_files():
    """The image-quality job template: the shipped test form, judged against the form's own reference
    (shipped into the image-quality references as "VLTReferences/<form>.txt") by the template's
    own shipped tolerance set, and scored by the M-Score report."""
    text = "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<StandardTemplate>",
        "  <Chart>%s</Chart>" % PQ_FORM,
        "  <Category>Fogra</Category>",
        "  <ToolTip>Image quality with the M-Score report on the test form %s</ToolTip>" % PQ_FORM,
        "  <PQReportType>Fogra_M-Score</PQReportType>",
        "  <PQTolerance>Fogra_M-Score</PQTolerance>",
        "  <PQReferenceType>1</PQReferenceType>",
        "  <PQReferenceFile>VLTReferences/%s.txt</PQReferenceFile>" % PQ_FORM,
        "  <Save_Lab>1</Save_Lab>",
        "  <Save_Spectral>1</Save_Spectral>",
        "</StandardTemplate>",
        ""])
    return {"Fogra_M-Score.xml": text,
            "category.xml": "<TemplateCategories><CategoryList>Fogra\n</CategoryList></TemplateCategories>\n"}


def write_if_changed(path, text):
    # Unchanged files keep their time, so that the resources are not rebuilt for nothing.
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main(argv):
    if argv[1] == "--list":
        print("\n".join(REPORT_TYPES))
        return 0
    if argv[1] in ("--job-templates", "--pq-job-templates"):
        output = pathlib.Path(argv[2])
        output.mkdir(parents=True, exist_ok=True)
        files = job_template_files() if argv[1] == "--job-templates" else pq_job_template_files()
        for name, text in files.items():
            write_if_changed(output / name, text)
        return 0
    output = pathlib.Path(argv[1])
    for report_type in REPORT_TYPES:
        folder = output / report_type
        folder.mkdir(parents=True, exist_ok=True)
        write_if_changed(folder / "VLTReport.xml", template(report_type))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
