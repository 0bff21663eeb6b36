// An image-quality job in the test HOME's Pictal folder: its reference (also its chart reference),
// its tolerance set and one stored measurement of a rows x columns test form (".bin" with its
// ".CIE"), named as the wizard names them: "Form-20240503140700" + pass digit + condition digit.
#pragma once

#include "evaluation/TargetUtil.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/ToleranceSettings.h"
#include "wizard/GBaseWizard.h"

#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

class PqReportFolder {
public:
    static constexpr const char* MeasurementName = "Form-2024050314070010";
    using LabAt = std::function<void(int row, int column, double lab[3])>;

    // The measurement lies `shift` L* above the reference.
    PqReportFolder(int rows, int columns, const LabAt& labAt, double shift = 0.5)
        : pictal(Utils::GetPictalFolder())
    {
        for (const char* sub : {"Template", "Tolerances", "VLTReferences", "References", "Measurements"})
            QDir().mkpath(pictal + '/' + sub);
        writeReference(pictal + QStringLiteral("/VLTReferences/Form.txt"), rows, columns, labAt);
        writeReference(pictal + QStringLiteral("/References/Form.ref"), rows, columns, labAt);
        ToleranceSettings tolerances(1000.0f);
        tolerances.reportTypes = {"Fogra_M-Score"};
        tolerances.averageTotalError = 3.0f;
        EXPECT_TRUE(tolerances.save(pictal + QStringLiteral("/Tolerances/Wide.xml")));

        Job saved(pictal + QStringLiteral("/Template"));
        saved.name = QStringLiteral("Form");
        saved.kind = Utils::PictalKind;
        saved.createDefaultTarget();
        shapeTarget(*saved.target, rows, columns);
        for (const auto& [key, value] : jobValues())
            saved.setValue(key, value);
        EXPECT_TRUE(saved.save());
        manager.setFolder(Utils::PictalKind, pictal + QStringLiteral("/Template"), true);
        job = manager.job(QStringLiteral("Form"));
        EXPECT_NE(job, nullptr);
        writeMeasurement(rows, columns, [&labAt, shift](int row, int column, double lab[3]) {
            labAt(row, column, lab);
            lab[0] += shift;
        });
    }

    QString measurementsFolder() const { return pictal + QStringLiteral("/Measurements"); }
    QString measurementFile(const char* suffix) const
    {
        return measurementsFolder() + '/' + MeasurementName + QString::fromLatin1(suffix);
    }

    static std::vector<std::pair<QString, QString>> jobValues()
    {
        return {{"PQReferenceType", "1"},
                {"PQReferenceFile", "VLTReferences/Form.txt"},
                {"PQSettingsFile", "Tolerances/Wide.xml"},
                {"PQReportTemplate", "Fogra_M-Score"},
                {"PQPrinter", "Press 7"},
                {"PQMedia", "Matt"}};
    }

    QString pictal;
    GJobsManager manager;
    Job* job = nullptr;

private:
    static void shapeTarget(ZudiruvTarget& t, int rows, int columns)
    {
        t.Patches_X = columns;
        t.Patches_Y = rows;
        t.Number_of_Pages = 1;
        t.Number_of_Patches = rows * columns;
        std::strcpy(t.File_Format, "QUENVARI - Horizontal (default)");
        std::strcpy(t.Reference_File_Name, "References/Form.ref");
    }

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

    void writeMeasurement(int rows, int columns, const LabAt& labAt) const
    {
        ZudiruvTarget record{};
        shapeTarget(record, rows, columns);
        ASSERT_EQ(Zudiruv_InitTarget(&record), 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                double lab[3];
                labAt(r, c, lab);
                ZudiruvData& patch = record.Row_Table[r][c];
                patch.Lab_L = lab[0];
                patch.Lab_a = lab[1];
                patch.Lab_b = lab[2];
            }
        std::strcpy(record.Created_Text, "May 3, 2024  14:07");
        QString makerInformation;
        for (const auto& [key, value] : jobValues())
            makerInformation += QStringLiteral("<%1>%2</%1>, ").arg(key, value);
        std::strcpy(record.Job_Text, makerInformation.toUtf8().constData());
        ASSERT_TRUE(TargetUtil::saveMeasurement(measurementsFolder(), QString::fromLatin1(MeasurementName),
                                                QStringLiteral("bin"), &record));
        Zudiruv_FreeTarget(&record);

        QFile cie(measurementFile(".CIE"));
        ASSERT_TRUE(cie.open(QIODevice::WriteOnly | QIODevice::Text));
        cie.write("CGATS.17\nINSTRUMENTATION \"Zudiruv QMX 2 MN 100200, SN 4711\"\nBEGIN_DATA\nEND_DATA\n");
    }
};

// A wizard that holds one image-quality job and its jobs manager, for the page form of the step.
class PqReportWizard : public GBaseWizard {
public:
    explicit PqReportWizard(PqReportFolder& folder)
        : GBaseWizard(nullptr, QStringLiteral("Image Quality"))
    {
        jobKind = Utils::PictalKind;
        hasOwnJobsManager = true;
        ownJobsManager = &folder.manager;
        job = new Job(*folder.job);
        stepValues.insert(QStringLiteral("LastMeasurement"), QString::fromLatin1(PqReportFolder::MeasurementName));
    }
    ~PqReportWizard() override { ownJobsManager = nullptr; }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

protected:
    void createSteps(bool) override {}
};
