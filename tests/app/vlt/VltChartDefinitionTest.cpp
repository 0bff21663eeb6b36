// The output-control chart-definition page's leave: the page into the job as it stands, a chart
// described by hand completed from the connected model, the Lab companion of the reference and the
// reference-check switch.
#include "../chart/ChartStepFixture.h"

#include "chart/definition/CustomChartDevices.h"
#include "vlt/GStepVLTChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "foundation/Logs.h"
#include "foundation/RecordText.h"

#include <QProcess>
#include <QRegularExpression>

#include <cstring>
#include <utime.h>

namespace {

// The five device flags of a chart, in the order qmx, qmx vq, pivra, nox, quillor.
QString flagsOf(const Chart& chart)
{
    return QStringLiteral("%1%2%3%4%5")
        .arg(int(chart.deviceqmx))
        .arg(int(chart.deviceqmxvq))
        .arg(int(chart.devicepivra))
        .arg(int(chart.devicenox))
        .arg(int(chart.devicequillor));
}

} // namespace

TEST(CustomChartDevicesTest, TheConnectedModelGivesTheChartItsDevices)
{
    const struct {
        const char* model;
        const char* flags; // qmx, qmx vq, pivra, nox, quillor
    } cases[] = {
        // The simulator's personas as the connection names them ("QMX Pvq" is shown as "QMX vq"),
        // and as their identification lines read.
        {"Zudiruv QMX", "10000"},
        {"Zudiruv QMX vq", "01000"},
        {"Zudiruv QMX Pvq ver: 6.82", "01000"},
        {"Zudiruv QMX Pvq", "10000"},
        {"Zudiruv Pivra", "00100"},
        {"Zudiruv PIVRA-VQ RT", "00100"},
        {"Zudiruv nox", "00010"},
        {"Zudiruv nox Quillor", "00011"},
        {"Zudiruv T100", "00000"},
        {"", "00000"},
        // "pvq " counts only together with "qmx".
        {"Zudiruv Pvq unit", "00000"},
    };
    for (const auto& c : cases) {
        Chart chart;
        setCustomChartDevices(chart, QString::fromLatin1(c.model));
        EXPECT_EQ(flagsOf(chart), QLatin1String(c.flags)) << c.model;
    }
}

class VltChartDefinitionTest : public ChartStepFixture {
protected:
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        references = Utils::GetReferencesFolder(Utils::VltKind);
        QDir().mkpath(references);
        page = host<GStepVLTChartDefinition>([this](GBaseWizard* w) {
            w->jobKind = Utils::VltKind;
            vltCharts = std::make_unique<ChartCollection>(Utils::VltKind);
            vltCharts->reload();
            w->chartCollection = vltCharts.get();
            return new GStepVLTChartDefinition(w);
        });
        ui = page->form();
    }

    ZudiruvTarget& target() { return *wizard->job->target; }
    QString property(const QString& name) const
    {
        QString value;
        wizard->job->getValue(name, value);
        return value;
    }
    bool leave()
    {
        page->accepted = false;
        page->leaveStep();
        return page->accepted;
    }

    std::unique_ptr<ChartCollection> vltCharts;
    GStepVLTChartDefinition* page = nullptr;
    Ui_Step_ChartDefinition* ui = nullptr;
    QString references;
};

TEST_F(VltChartDefinitionTest, StoresThePageAsItStandsWithoutChecksOfItsOwn)
{
    page->enterStep();
    ui->comboBoxSelectChart->setCurrentIndex(0);
    ui->spinBoxPatchesX->setValue(12);
    ui->spinBoxPatchesY->setValue(3);
    ui->lineEditNoOfPages->setText(QStringLiteral("2"));
    ui->lineEditNoOfPatches->setText(QStringLiteral("72"));
    // The chart page would refuse these; this page takes them, a field without a number as 0.
    ui->lineEditTargetSizeX->setText(QStringLiteral("0"));
    ui->lineEditTargetSizeY->setText(QStringLiteral("abc"));
    ui->lineEditPatchSizeX->setText(QStringLiteral("0.5"));
    ui->lineEditPatchSizeY->setText(QStringLiteral("x"));
    ui->lineEditChartReferenceFile->setText(QStringLiteral("custom.txt"));
    page->referencePath = references + QStringLiteral("/sub/custom.txt");

    EXPECT_TRUE(leave());
    EXPECT_TRUE(messages.filter(QStringLiteral("target size")).isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(target().Patches_X, 12);
    EXPECT_EQ(target().Patches_Y, 3);
    EXPECT_EQ(target().Number_of_Pages, 2);
    EXPECT_EQ(target().Number_of_Patches, 72);
    EXPECT_EQ(target().Target_Size_X, 0);
    EXPECT_EQ(target().Target_Size_Y, 0);
    EXPECT_DOUBLE_EQ(target().Patch_Size_X_mm, 0.5);
    EXPECT_DOUBLE_EQ(target().Patch_Size_Y_mm, 0.0);
    EXPECT_STREQ(target().Reference_File_Name, "References/sub/custom.txt");
    EXPECT_EQ(property(QStringLiteral("CustomChartReferenceFile")), QStringLiteral("custom.txt"));
    EXPECT_EQ(Utils::ReadRecordText(target().File_Format), Chart().file_format);

    // A reference elsewhere is kept whole.
    page->referencePath = QStringLiteral("C:\\refs\\other.txt");
    EXPECT_TRUE(leave());
    EXPECT_STREQ(target().Reference_File_Name, "C:/refs/other.txt");
}

TEST_F(VltChartDefinitionTest, AChartDescribedByHandIsMadeForTheConnectedInstrument)
{
    // A chart with the default devices (QMX only) would draw the warning on a handheld unit.
    connectInstrument(QStringLiteral("Zudiruv nox Quillor"));
    page->enterStep();
    ui->comboBoxSelectChart->setCurrentIndex(0);
    EXPECT_TRUE(leave());
    EXPECT_TRUE(messages.filter(QStringLiteral("not developed")).isEmpty()) << messages.join('|').toStdString();
}

TEST_F(VltChartDefinitionTest, ALabReferenceGainsOneCompanionThatASecondLeaveLeavesAlone)
{
    const QString path = references + QStringLiteral("/a.b.txt");
    ASSERT_TRUE(write(path, labReference(6, 3)));
    page->enterStep();
    page->referencePath = path;
    ASSERT_TRUE(leave());
    EXPECT_STREQ(target().Reference_File_Name, "References/a.b.txt");

    // Named as the device library looks for it when it sends the job: the whole name less ".txt".
    const QString companion = references + QStringLiteral("/a.b.lab.ref");
    ASSERT_TRUE(QFileInfo::exists(companion));
    EXPECT_FALSE(QFileInfo::exists(references + QStringLiteral("/a.lab.ref")));
    expectLabReferenceRows(companion, 6);

    // Set back a day, so that a rewrite would show in the time as well as in the bytes.
    const QByteArray before = [&] {
        QFile f(companion);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const utimbuf dayAgo{time(nullptr) - 86400, time(nullptr) - 86400};
    ASSERT_EQ(utime(QFile::encodeName(companion).constData(), &dayAgo), 0);
    const QDateTime stamped = QFileInfo(companion).lastModified();
    ASSERT_TRUE(leave());
    EXPECT_EQ(QFileInfo(companion).lastModified(), stamped);
    QFile after(companion);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(VltChartDefinitionTest, TheTickedBoxTurnsTheReferenceCheckOff)
{
    for (bool ticked : {true, false}) {
        page->enterStep();
        ui->chkDisableMeasWarningsOnDisplay->setChecked(ticked);
        ASSERT_TRUE(leave());
        EXPECT_EQ(property(QStringLiteral("ReferenceCheck")), ticked ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

TEST_F(VltChartDefinitionTest, WithoutARecordOrWithATextTooLongThePageStays)
{
    page->enterStep();
    page->referencePath = QString(2000, QLatin1Char('r'));
    EXPECT_FALSE(leave());
    EXPECT_FALSE(errorLog().filter(QStringLiteral("Error: VLTWizard::UpdateJobFromWidget")).isEmpty());

    wizard->job->setTarget(nullptr);
    page->referencePath.clear();
    EXPECT_FALSE(leave());
}

TEST_F(VltChartDefinitionTest, GoingBackStoresNothing)
{
    page->enterStep();
    ui->spinBoxPatchesX->setValue(7);
    wizard->lastMoveBackward = true;
    page->accepted = true;
    page->leaveStep();
    EXPECT_TRUE(page->accepted);
    EXPECT_NE(target().Patches_X, 7);
}
