// An output-control job in the test HOME's VLT folder: its reference and chart reference, its
// tolerance set and one stored measurement (".bin", with its ".CIE" and, for the six-patch chart of
// the report library's fixtures, its ".cxf"). The patches are named "P1" .. "Pn".
#pragma once

#include "ReportFolderFixture.h"

#include "reports/ToleranceSettings.h"

#include <QTextStream>

// One patch of the chart: its ink amounts from 0 to 100, and its reference and measured colours,
// both in the order L*, a*, b*.
struct QcPatch {
    double c, m, y, k;
    double reference[3];
    double measured[3];
};

class QcReportFolder : public ReportFolder {
public:
    static constexpr const char* MeasurementName = "Press-2024050314075510";

    // `columns` patches a row; the report type and media type go into the job.
    explicit QcReportFolder(int patchCount, int columns = 3, const QString& reportType = QStringLiteral("QUENVARI_VLT"))
        : ReportFolder(Utils::GetVltFolder(), MeasurementName)
        , vlt(Utils::GetVltFolder())
    {
        // Has to come first, because both reference files and the stored measurement are written
        // from `patches`.
        makePatches(patchCount);
        writeReference(vlt + QStringLiteral("/VLTReferences/Ref.txt"), columns);
        writeReference(vlt + QStringLiteral("/References/Strip.ref"), columns);

        ToleranceSettings tolerances(1000.0f);
        // The set lists the same report type that goes into the job below, so the two agree for
        // whatever type a test asks for.
        tolerances.reportTypes = {reportType.toStdString()};
        tolerances.averageTotalError = 3.0f;
        tolerances.maximumTotalError = 6.0f;
        tolerances.primaryColorsTotalError = 5.0f;
        tolerances.paperWhiteTotalError = 3.0f;
        tolerances.grayBalanceError = 2.0f;
        EXPECT_TRUE(tolerances.save(vlt + QStringLiteral("/Tolerances/Press.xml")));

        // Rounds up so that a part-filled last row still counts: 7 patches at 3 a row give 9 / 3 =
        // 3 rows, the last with one patch. `columns` must not be 0.
        const int rows = (patchCount + columns - 1) / columns;
        const Shape shape = [columns, rows, patchCount](ZudiruvTarget& t) {
            shapeTarget(t, columns, rows, patchCount, "References/Strip.ref");
        };
        saveJob(QStringLiteral("Press"), Utils::VltKind, shape, jobValues(reportType));
        saveMeasurement(shape, [&](ZudiruvTarget& record) {
            for (std::size_t i = 0; i < patches.size(); ++i) {
                // Fills the table row by row, in the order of the reference file: with 3 columns,
                // patch index 7 lands in row 2, column 1.
                ZudiruvData& patch = record.Row_Table[i / std::size_t(columns)][i % std::size_t(columns)];
                patch.Lab_L = patches[i].measured[0];
                patch.Lab_a = patches[i].measured[1];
                patch.Lab_b = patches[i].measured[2];
            }
        }, jobValues(reportType));
        // The same count makes makePatches choose the fixture's colours, so the two conditions
        // must change together or the CxF file would no longer match the patches.
        if (patches.size() == 6) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/reportlib/measurement.cxf"),
                                    measurementFile(".cxf")));
        }
    }

    // "L a b L a b" a line, reference first, for the outside colour-difference check.
    QString writePairs() const
    {
        const QString path = measurementsFolder() + QStringLiteral("/pairs.txt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // Declared after the file, the stream is destroyed first and flushes into it, so the text
        // is complete when the caller receives the path.
        QTextStream out(&file);
        for (const QcPatch& p : patches)
            out << p.reference[0] << ' ' << p.reference[1] << ' ' << p.reference[2] << ' ' << p.measured[0] << ' '
                << p.measured[1] << ' ' << p.measured[2] << '\n';
        return path;
    }

    QString vlt;
    // Kept in chart order and open to the tests; index i is the patch named "P" followed by i + 1.
    std::vector<QcPatch> patches;

private:
    static JobValues jobValues(const QString& reportType)
    {
        // The file paths are relative to the VLT folder and must name the files that the
        // constructor writes there.
        return {{"ReferenceType", "1"},
                {"VLTReferenceFile", "VLTReferences/Ref.txt"},
                {"VLTSettingsFile", "Tolerances/Press.xml"},
                {"VLTReportType", reportType},
                {"VLTPrinter", "Printer A"},
                {"VLTMedia", "Gloss"},
                {"VLTMediaType", "1"}};
    }

    void makePatches(int count)
    {
        if (count == 6) {
            // The report library's six-patch fixture, so that its CxF measurement matches.
            patches = {{0, 0, 0, 0, {95.0, 0.5, -2.0}, {95.8, -0.1, -0.9}},
                       {100, 0, 0, 0, {55.0, -37.0, -50.0}, {55.8, -37.6, -48.9}},
                       {0, 100, 0, 0, {48.0, 74.0, -3.0}, {48.8, 73.4, -1.9}},
                       {0, 0, 100, 0, {89.0, -5.0, 93.0}, {89.8, -5.6, 94.1}},
                       {50, 40, 40, 0, {57.0, 1.0, -1.5}, {57.8, 0.4, -0.4}},
                       {0, 0, 0, 100, {16.0, 0.0, 0.0}, {16.8, -0.6, 1.1}}};
            return;
        }
        // The colours follow from the index alone, so a given count makes the same chart in each
        // run. Index 1 gives tone 37, reference 67.1, -17, -6 and shift 0.75, hence measured
        // 67.85, -17.375, -5.75.
        for (int i = 0; i < count; ++i) {
            const double tone = (i * 37) % 101;
            const double L = 92.0 - 0.7 * tone + (i % 3);
            const double a = ((i * 13) % 61) - 30.0;
            const double b = ((i * 29) % 71) - 35.0;
            // Cycles through seven offsets from 0.4 to 2.5, so the patches differ from their
            // references by unequal amounts.
            const double shift = 0.4 + (i % 7) * 0.35;
            patches.push_back({tone, double((i * 17) % 101), double((i * 23) % 101), double(i % 4 == 0 ? 20 : 0),
                               {L, a, b}, {L + shift, a - shift / 2, b + shift / 3}});
        }
    }

    void writeReference(const QString& path, int columns) const
    {
        QFile file(path);
        // ASSERT_TRUE returns without a value, so it needs a void method; writePairs returns a
        // string and uses EXPECT_TRUE instead. A failure here leaves this method only, and the
        // constructor goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        out << "CGATS.17\nORIGINATOR Tessora tests\nLGOROWLENGTH " << columns
            << "\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
               "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
            << "NUMBER_OF_SETS " << patches.size() << "\nBEGIN_DATA\n";
        for (std::size_t i = 0; i < patches.size(); ++i) {
            const QcPatch& p = patches[i];
            // The nine values must keep the order of the data format line above. Sample numbers
            // count from 1, so the first line begins with 1 "P1".
            out << i + 1 << " \"P" << i + 1 << "\" " << p.c << ' ' << p.m << ' ' << p.y << ' ' << p.k << ' '
                << QString::number(p.reference[0], 'f', 2) << ' ' << QString::number(p.reference[1], 'f', 2) << ' '
                << QString::number(p.reference[2], 'f', 2) << '\n';
        }
        out << "END_DATA\n";
    }
};

// A wizard that holds the output-control job and its jobs manager, for the page form of the step.
class ReportWizard : public ReportFolderWizard<QcReportFolder> {
public:
    explicit ReportWizard(QcReportFolder& folder)
        : ReportFolderWizard(folder, QStringLiteral("VLT"), Utils::VltKind)
    {
    }
};
