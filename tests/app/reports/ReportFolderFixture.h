// What the QC and PQ report fixtures share: a workflow's folder in the test HOME with its
// sub-folders, one job saved there and read by a jobs manager, one stored measurement (".bin" with
// its ".CIE") whose record names the job's values as the wizard writes them, and a wizard holding
// that job for a report page.
#pragma once

#include "evaluation/TargetUtil.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include "kandrel/target.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using JobValues = std::vector<std::pair<QString, QString>>;

class ReportFolder {
public:
    QString measurementsFolder() const { return root + QStringLiteral("/Measurements"); }
    QString measurementFile(const char* suffix) const
    {
        return measurementsFolder() + '/' + QString::fromLatin1(measurementName) + QString::fromLatin1(suffix);
    }

    GJobsManager manager;
    Job* job = nullptr;

public:
    using Shape = std::function<void(ZudiruvTarget&)>;

    ReportFolder(const QString& root, const char* measurementName)
        : root(root)
        , measurementName(measurementName)
    {
        for (const char* sub : {"Template", "Tolerances", "VLTReferences", "References", "Measurements"})
            QDir().mkpath(root + '/' + sub);
    }

    // The job `name` of `kind` in the Template folder, its record shaped by `shape`, read back by the
    // manager as `job`.
    void saveJob(const QString& name, Utils::JobKind kind, const Shape& shape, const JobValues& values)
    {
        Job saved(root + QStringLiteral("/Template"));
        saved.name = name;
        saved.kind = kind;
        saved.createDefaultTarget();
        shape(*saved.target);
        for (const auto& [key, value] : values)
            saved.setValue(key, value);
        EXPECT_TRUE(saved.save());
        manager.setFolder(kind, root + QStringLiteral("/Template"), true);
        job = manager.job(name);
        EXPECT_NE(job, nullptr);
    }

    // The stored measurement: a record shaped by `shape`, its patches filled by `fill`, its job text
    // naming `values`; and its ".CIE" naming the instrument.
    void saveMeasurement(const Shape& shape, const Shape& fill, const JobValues& values) const
    {
        ZudiruvTarget record{};
        shape(record);
        ASSERT_EQ(Zudiruv_InitTarget(&record), 1);
        fill(record);
        std::strcpy(record.Created_Text, "May 3, 2024  14:07");
        QString makerInformation;
        for (const auto& [key, value] : values)
            makerInformation += QStringLiteral("<%1>%2</%1>, ").arg(key, value);
        std::strcpy(record.Job_Text, makerInformation.toUtf8().constData());
        ASSERT_TRUE(TargetUtil::saveMeasurement(measurementsFolder(), QString::fromLatin1(measurementName),
                                                QStringLiteral("bin"), &record));
        Zudiruv_FreeTarget(&record);

        QFile cie(measurementFile(".CIE"));
        ASSERT_TRUE(cie.open(QIODevice::WriteOnly | QIODevice::Text));
        cie.write("CGATS.17\nINSTRUMENTATION \"Zudiruv QMX 2 MN 100200, SN 4711\"\nBEGIN_DATA\nEND_DATA\n");
    }

    // A record of `columns` x `rows` on one page, `patches` of them, of the reference `reference`.
    static void shapeTarget(ZudiruvTarget& t, int columns, int rows, int patches, const char* reference)
    {
        t.Patches_X = columns;
        t.Patches_Y = rows;
        t.Number_of_Pages = 1;
        t.Number_of_Patches = patches;
        std::strcpy(t.File_Format, "QUENVARI - Horizontal (default)");
        std::strcpy(t.Reference_File_Name, reference);
    }

private:
    QString root;
    const char* measurementName;
};

// A wizard that holds the folder's job and its jobs manager, its last measurement the folder's, for
// the page form of a report step.
template <typename Folder>
class ReportFolderWizard : public GBaseWizard {
public:
    ReportFolderWizard(Folder& folder, const QString& title, Utils::JobKind kind)
        : GBaseWizard(nullptr, title)
    {
        jobKind = kind;
        hasOwnJobsManager = true;
        ownJobsManager = &folder.manager;
        job = new Job(*folder.job);
        stepValues.insert(QStringLiteral("LastMeasurement"), QString::fromLatin1(Folder::MeasurementName));
    }
    ~ReportFolderWizard() override { ownJobsManager = nullptr; }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

protected:
    void createSteps(bool) override {}
};
