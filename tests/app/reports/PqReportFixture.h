// An image-quality job in the test HOME's Pictal folder: its reference (also its chart reference),
// its tolerance set and one stored measurement of a rows x columns test form (".bin" with its
// ".CIE"), named as the wizard names them: "Form-20240503140700" + pass digit + condition digit.
#pragma once

#include "ReportFolderFixture.h"

#include "reports/ToleranceSettings.h"

#include <QTextStream>

class PqReportFolder : public ReportFolder {
public:
    static constexpr const char* MeasurementName = "Form-2024050314070010";
    using LabAt = std::function<void(int row, int column, double lab[3])>;

    // The measurement lies `shift` L* above the reference.
    PqReportFolder(int rows, int columns, const LabAt& labAt, double shift = 0.5)
        : ReportFolder(Utils::GetPictalFolder(), MeasurementName)
        , pictal(Utils::GetPictalFolder())
    {
        writeReference(pictal + QStringLiteral("/VLTReferences/Form.txt"), rows, columns, labAt);
        writeReference(pictal + QStringLiteral("/References/Form.ref"), rows, columns, labAt);
        ToleranceSettings tolerances(1000.0f);
        tolerances.reportTypes = {"Fogra_M-Score"};
        tolerances.averageTotalError = 3.0f;
        EXPECT_TRUE(tolerances.save(pictal + QStringLiteral("/Tolerances/Wide.xml")));

        const Shape shape = [rows, columns](ZudiruvTarget& t) { shapeTarget(t, columns, rows, rows * columns, "References/Form.ref"); };
        saveJob(QStringLiteral("Form"), Utils::PictalKind, shape, jobValues());
        saveMeasurement(shape, [&](ZudiruvTarget& record) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    double lab[3];
                    labAt(r, c, lab);
                    ZudiruvData& patch = record.Row_Table[r][c];
                    patch.Lab_L = lab[0] + shift;
                    patch.Lab_a = lab[1];
                    patch.Lab_b = lab[2];
                }
        }, jobValues());
    }

    static JobValues jobValues()
    {
        return {{"PQReferenceType", "1"},
                {"PQReferenceFile", "VLTReferences/Form.txt"},
                {"PQSettingsFile", "Tolerances/Wide.xml"},
                {"PQReportTemplate", "Fogra_M-Score"},
                {"PQPrinter", "Press 7"},
                {"PQMedia", "Matt"}};
    }

    QString pictal;

private:
    static void writeReference(const QString& path, int rows, int columns, const LabAt& labAt)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        out << "CGATS.17\nORIGINATOR Tessora tests\nLGOROWLENGTH " << columns
            << "\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
            << "NUMBER_OF_SETS " << rows * columns << "\nBEGIN_DATA\n";
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                double lab[3];
                labAt(r, c, lab);
                const int id = r * columns + c + 1;
                out << id << " \"P" << id << "\" " << QString::number(lab[0], 'f', 2) << ' ' << QString::number(lab[1], 'f', 2)
                    << ' ' << QString::number(lab[2], 'f', 2) << '\n';
            }
        out << "END_DATA\n";
    }
};

// A wizard that holds the image-quality job and its jobs manager, for the page form of the step.
class PqReportWizard : public ReportFolderWizard<PqReportFolder> {
public:
    explicit PqReportWizard(PqReportFolder& folder)
        : ReportFolderWizard(folder, QStringLiteral("Image Quality"), Utils::PictalKind)
    {
    }
};
