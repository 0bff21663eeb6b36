// Every save that pairs a measurement with its job's reference chart takes the chart the job names as
// the same file and says alike what became of one that is not there or cannot be read: the measuring
// pages' stored files, the file of a layout written after the reference, and a handheld unit's
// synchronisation (against the simulated unit).
#include "../jobs/JobsTestHome.h"
#include "../wizard/TestWizard.h"
#include "UnitSpectralFile.h"

#include "nox/GZudiruvNoxDeviceFS.h"

#include "evaluation/LayoutShortfall.h"
#include "evaluation/MissingFiles.h"
#include "evaluation/TargetUtil.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "support/SimulatorFixture.h"
#include "wizard/ChartWizard.h"
#include "wizard/MeasuringTargetExport.h"
#include "wizard/StoredMeasurementFiles.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

// The measure-target page as a save sees it: its measuring record, written through the program's
// export layouts with the job kind's references.
class MeasuringPage : public GBaseStep, public MeasuringTargetExport {
public:
    explicit MeasuringPage(GBaseWizard* wizard) : GBaseStep(QStringLiteral("Measure"), wizard) {}
    StepKind stepKind() const override { return StepKind::MeasureTarget; }
    void enterStep() override {}
    void leaveStep() override {}
    ZudiruvTarget* measuringRecord() override { return record; }
    bool nameTextExport(const QString&, const QString&, const QString&) override { return true; }
    bool saveMeasurementFile(const QString& folder, const QString& baseName, const QString& extension,
                             std::optional<LayoutShortfall>* shortfall = nullptr) override
    {
        return TargetUtil::saveExports({folder, baseName, extension}, record, Utils::ChartKind, shortfall);
    }
    bool saveDefaultLayoutFiles(const QString& folder, const QString& baseName, DefaultLayoutFiles files) override
    {
        return TargetUtil::saveDefaultLayoutFiles({folder, baseName, QStringLiteral("txt")}, record, Utils::ChartKind,
                                                  files.lab, files.cxf);
    }
    bool saveMeasurementBinary(const QString& folder, const QString& baseName, const QString& extension,
                               QString* cause = nullptr) override
    {
        return TargetUtil::saveMeasurement(folder, baseName, extension, record, cause);
    }

    ZudiruvTarget* record = nullptr;
};

class SaveWizard : public GBaseWizard {
public:
    explicit SaveWizard(QWidget* mainWindow) : GBaseWizard(mainWindow, QStringLiteral("Save wizard")) { createSteps(false); }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    MeasuringPage* page = nullptr;

protected:
    void createSteps(bool) override
    {
        addStep(new DummyStep(QStringLiteral("Jobs"), this), AllModes);
        addStep(page = new MeasuringPage(this), AllModes);
        addStep(new FinalDummyStep(QStringLiteral("Finalize"), this), AllModes);
    }
};

using Record = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>;

// The cause a text gives for the files it says were not written: what follows its last "not written: ".
QString causeOf(const QString& text)
{
    const QString marker = QStringLiteral("not written: ");
    const qsizetype at = text.lastIndexOf(marker);
    if (at < 0)
        return QStringLiteral("<no cause in: %1>").arg(text);
    QString cause = text.mid(at + marker.size());
    if (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return cause;
}

class ReferenceRoads : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(sim.Control("persona nox"), "ok");
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
        ASSERT_EQ(Zudiruv_Init(0, 0), 1);
        Zudiruv_Set_s_bCancel(0);
        fs.lineWaitSeconds = 2;
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            told << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        PromptService::setAnswerer({});
        Zudiruv_CloseTcpConnection();
        Zudiruv_Close();
        Zudiruv_InitLibrary_d(1);
    }

    // The measuring pages' road: the measurement stored, the layout's file written after it, and the
    // files that pair it with the reference the job names; what the boxes said.
    QStringList storedFilesSay(const QByteArray& layout, const QString& named, const QString& baseName)
    {
        TestMainWindow window;
        SaveWizard wizard(&window);
        wizard.jobKind = Utils::ChartKind;
        Job job(Utils::GetChartFolder() + QStringLiteral("/Template"));
        job.createDefaultTarget();
        wizard.job = &job;
        Record measuring(Job::allocateTarget(), Job::freeTarget);
        EXPECT_EQ(Zudiruv_ParseFile(measuring.get(), nullptr), 1);
        measuring->Patches_X = 2;
        measuring->Number_of_Patches = 2;
        EXPECT_EQ(Zudiruv_InitTarget(measuring.get()), 1);
        for (ZudiruvTarget* t : {job.target, measuring.get()}) {
            Utils::WriteRecordText(t->File_Format, QString::fromLatin1(layout));
            Utils::WriteRecordText(t->Reference_File_Name, named);
        }
        wizard.page->record = measuring.get();
        const QString folder = Utils::GetChartFolder() + QStringLiteral("/Measurements");
        told.clear();
        std::optional<LayoutShortfall> shortfall;
        EXPECT_TRUE(TargetUtil::saveMeasurement(folder, baseName, QStringLiteral("bin"), measuring.get()));
        EXPECT_TRUE(wizard.page->saveMeasurementFile(folder, baseName, QStringLiteral("txt"), &shortfall));
        const QString bin = folder + QLatin1Char('/') + baseName + QStringLiteral(".bin");
        StoredMeasurementFiles::complete(wizard, *wizard.page, nullptr, folder, baseName, shortfall,
            [&](MissingFiles::Gathered& unwritten) {
                return ChartWizard::saveCIEFile(&wizard, baseName, bin, QStringLiteral("txt"), nullptr, &unwritten);
            });
        wizard.job = nullptr;
        return told;
    }

    // The layout writers' road: what the shortfall of a layout written after the reference says, in
    // the sentence a save that takes it tells.
    QString layoutSays(const QByteArray& layout, const QString& named)
    {
        Record record(Job::allocateTarget(), Job::freeTarget);
        EXPECT_EQ(Zudiruv_ParseFile(record.get(), nullptr), 1);
        EXPECT_EQ(Zudiruv_InitTarget(record.get()), 1);
        Utils::WriteRecordText(record->File_Format, QString::fromLatin1(layout));
        Utils::WriteRecordText(record->Reference_File_Name, named);
        std::optional<LayoutShortfall> shortfall;
        EXPECT_TRUE(TargetUtil::saveExports({home.path() + QStringLiteral("/layouts"), QStringLiteral("chart"),
                                                QStringLiteral("txt")},
                                            record.get(), Utils::ChartKind, &shortfall));
        return shortfall ? MissingFiles::text(home.path() + QStringLiteral("/chart.bin"), {shortfall->file}, shortfall->cause())
                         : QStringLiteral("<no shortfall>");
    }

    tessora::test::SimulatorProcess sim{"nox"};
    GZudiruvNoxDeviceFS fs{[] { return true; }};
    QStringList told;
};

// One reference case a time, the same for every road: a chart job of the default layout or of one
// written after the reference names "References/<name>" (the unit's job is mirrored with it); each
// road says of the files it did not write the one cause, naming the same file of the References
// folder in the same words.
TEST_F(ReferenceRoads, EveryRoadNamesAReferenceThatIsNotThereOrCannotBeReadAlike)
{
    const QString references = Utils::GetReferencesFolder(Utils::ChartKind);
    ASSERT_EQ(::mkfifo(QFile::encodeName(references + QStringLiteral("/fifo.txt")).constData(), 0600), 0);
    const struct {
        const char* name;
        QString cause; // the file as every road takes it
    } charts[] = {
        {"gone.txt", QStringLiteral("the reference chart %1/gone.txt does not exist").arg(references)},
        {"fifo.txt", QStringLiteral("%1/fifo.txt cannot be read").arg(references)},
    };
    const struct {
        const char* stem;
        QByteArray layout; // of the job, and of the unit's file
        bool writtenAfterReference;
    } layouts[] = {
        {"PLAIN", "QUENVARI", false},
        {"CROMANET", "DuPont Cromanet CS", true},
    };

    // The unit's measurements and their jobs in the mirror, one for each case.
    const QString mirror = home.path() + QStringLiteral("/Zudiruvnox-A1234");
    ASSERT_TRUE(QDir().mkpath(mirror + QStringLiteral("/Template")));
    for (const auto& chart : charts)
        for (const auto& layout : layouts) {
            const QString stem = QString::fromLatin1(layout.stem) + QString::fromLatin1(chart.name).section('.', 0, 0).toUpper();
            Job job(mirror + QStringLiteral("/Template"));
            job.name = stem;
            job.createDefaultTarget();
            Utils::WriteRecordText(job.target->Reference_File_Name, QStringLiteral("References/") + QLatin1String(chart.name));
            ASSERT_TRUE(job.save()) << stem.toStdString();
            const QByteArray items = layout.writtenAfterReference ? "File_Format=" + layout.layout + ',' : QByteArray();
            const std::string unitPath = "\\NOX\\CHART\\MEASUREMENTS\\" + stem.toStdString() + "-p1.spd.txt";
            ASSERT_EQ(sim.Control("fsputhex " + unitPath + " " + unitSpectralFile(items).toHex().toStdString()), "ok");
        }
    QString reply;
    fs.listFolder(QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\"), reply);
    QMap<QString, NoxFileInfo> listing;
    fs.parseFolderListing(reply, listing);
    QStringList fetched;
    QMap<QString, QString> localNames;
    fs.copyMeasurementsFromNox(Utils::ChartKind, listing.values(), mirror + QStringLiteral("/Measurements"), {}, fetched,
                               localNames);
    ASSERT_EQ(fetched.size(), 4) << fetched.join(' ').toStdString();
    const QStringList synchronised = fs.takeLeftOut();

    for (const auto& chart : charts)
        for (const auto& layout : layouts) {
            const QString stem = QString::fromLatin1(layout.stem) + QString::fromLatin1(chart.name).section('.', 0, 0).toUpper();
            SCOPED_TRACE(stem.toStdString());
            const QString named = QStringLiteral("References/") + QLatin1String(chart.name);
            QStringList causes;
            for (const QString& text : storedFilesSay(layout.layout, named, stem))
                causes << QStringLiteral("stored files: ") + causeOf(text);
            if (layout.writtenAfterReference)
                causes << QStringLiteral("layout: ") + causeOf(layoutSays(layout.layout, named));
            for (const QString& text : synchronised.filter(stem + QStringLiteral("-p1.spd.txt: ")))
                causes << QStringLiteral("sync: ") + causeOf(text);
            const QStringList expected = layout.writtenAfterReference
                ? QStringList{QStringLiteral("stored files: ") + chart.cause, QStringLiteral("layout: ") + chart.cause,
                              QStringLiteral("sync: ") + chart.cause}
                : QStringList{QStringLiteral("stored files: ") + chart.cause, QStringLiteral("sync: ") + chart.cause};
            EXPECT_EQ(causes.join('\n').toStdString(), expected.join('\n').toStdString());
        }
}

} // namespace
