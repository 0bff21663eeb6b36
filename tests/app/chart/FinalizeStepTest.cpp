// The finalize page: the traffic light from the saved .CIE export, the removal of the native file,
// the upload answer, the folders it opens and the job save when it is left.
#include "ChartWizardPagesFixture.h"

#include "ui_GStepFinalize.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Two patches with equal RGB values whose L* differ by spread: their repeatability is spread.
QByteArray rgbExport(const QByteArray& spread)
{
    // Patches 1 and 2 share RGB 10 20 30, so a spread of "5.01" writes L* 50.0 and 55.01. Patch 3
    // has an RGB of its own and so no partner: its L* of 60 must not count, or a spread of 0.00
    // could not be green.
    return "CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
           "NUMBER_OF_SETS 3\nBEGIN_DATA\n1 10 20 30 50.0 0.0 0.0\n2 10 20 30 " + QByteArray::number(50.0 + spread.toDouble(), 'f', 2)
        + " 0.0 0.0\n3 200 20 30 60.0 0.0 0.0\nEND_DATA\n";
}

} // namespace

// Each test puts a measurement on disk and in the wizard's shared file state, then calls
// enterStep() or leaveStep() and reads the result from the page's form.
class FinalizeStepTest : public ChartWizardPagesFixture {
protected:
    // Saves the measurement files name.txt, name.cie (when exported) and name.bin in the folder.
    QString saveMeasurement(const QByteArray& cie, bool exported = true)
    {
        const QString folder = home.filePath(QStringLiteral("measurements"));
        const QString base = folder + QStringLiteral("/Job1-2026121316000000");
        EXPECT_TRUE(write(base + QStringLiteral(".txt"), "text export\n"));
        EXPECT_TRUE(write(base + QStringLiteral(".bin"), "native"));
        // Leaving out the export only skips the write. The base name is the same on every call, so
        // a .cie from an earlier call stays until the caller removes it.
        if (exported) {
            EXPECT_TRUE(write(base + QStringLiteral(".cie"), cie));
        }
        // The page is handed the .txt path but shows the .cie beside it, so the files must differ
        // in their suffix only.
        pages->files->lastSavedFile = base + QStringLiteral(".txt");
        pages->files->measurementFolder = folder;
        return base;
    }
};

TEST_F(FinalizeStepTest, TheLightFollowsTheRepeatabilityOfEqualDeviceValues)
{
    // Both limits belong to the better colour: 5.00 is still green and 15.00 still yellow, while
    // 0.01 more tips each over.
    const struct {
        const char* spread;
        GStepFinalize::Light light;
    } cases[] = {{"0.00", GStepFinalize::Light::Green}, {"5.00", GStepFinalize::Light::Green}, {"5.01", GStepFinalize::Light::Yellow},
        {"15.00", GStepFinalize::Light::Yellow}, {"15.01", GStepFinalize::Light::Red}};
    for (const auto& c : cases) {
        const QString base = saveMeasurement(rgbExport(c.spread));
        pages->finalize->enterStep();
        EXPECT_EQ(pages->finalize->light(), c.light) << c.spread;
        EXPECT_FALSE(pages->finalize->form()->labelLight->isHidden()) << c.spread;
        EXPECT_EQ(pages->finalize->form()->labelFilePath->text(), base + QStringLiteral(".cie")) << c.spread;
    }
    // A save that held patches without a reading is never shown green, whatever its values.
    for (const bool incomplete : {true, false}) {
        // The values are the same in both passes, so the flag alone turns the light red. The
        // second pass also shows that entering again works the light out afresh.
        saveMeasurement(rgbExport("0.00"));
        pages->files->lastSaveIncomplete = incomplete;
        pages->finalize->enterStep();
        EXPECT_EQ(pages->finalize->light(), incomplete ? GStepFinalize::Light::Red : GStepFinalize::Light::Green);
        EXPECT_EQ(pages->finalize->form()->labelFileInfo->text().startsWith("Incomplete measurement"), incomplete);
    }
    pages->files->lastSaveIncomplete = false;
    // Lab values only: green whatever the values.
    const QString lab = home.filePath(QStringLiteral("lab.cie"));
    // Without RGB columns there are no equal device values to compare, so L* 10 against 90 is no
    // sign of poor repeatability.
    ASSERT_TRUE(write(lab, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                           "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 10 0 0\n2 90 50 50\nEND_DATA\n"));
    EXPECT_EQ(GStepFinalize::lightForFile(lab), GStepFinalize::Light::Green);
}

TEST_F(FinalizeStepTest, RemovesTheNativeFileOnlyOutsideDebugModeAndOnlyWhenExported)
{
    // The native file goes only in the first case. Debug mode keeps it, and so does a missing
    // export.
    const struct {
        bool debug;
        bool exported;
        bool binKept;
    } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        debugWindow->debug = c.debug;
        const QString base = saveMeasurement(rgbExport("1.0"), c.exported);
        pages->finalize->enterStep();
        EXPECT_EQ(QFile::exists(base + QStringLiteral(".bin")), c.binKept) << c.debug << c.exported;
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".txt")));
        EXPECT_EQ(pages->finalize->form()->labelLight->isHidden(), !c.exported);
        EXPECT_EQ(pages->finalize->form()->labelFilePath->isHidden(), !c.exported);
        // The third case writes no .cie. Left in place, the one from the second case would make it
        // look exported.
        QFile::remove(base + QStringLiteral(".cie"));
    }
}

TEST_F(FinalizeStepTest, EnteringWipesAnEarlierUploadAnswer)
{
    saveMeasurement(rgbExport("1.0"));
    // Sets a text first, so that the empty label after enterStep() proves it was wiped and not
    // just never filled.
    pages->finalize->updateFileUploadLabel(true);
    EXPECT_EQ(pages->finalize->form()->labelCloudFileUploadStatus->text(), QStringLiteral("Measurement has been uploaded to cloud succesfully"));
    pages->finalize->enterStep();
    EXPECT_TRUE(pages->finalize->form()->labelCloudFileUploadStatus->text().isEmpty());
    pages->finalize->updateFileUploadLabel(false);
    EXPECT_TRUE(pages->finalize->form()->labelCloudFileUploadStatus->text().startsWith(QStringLiteral("Measurement has not been uploaded")));
}

TEST_F(FinalizeStepTest, OpensTheMeasurementFolderAlsoOnANetworkShare)
{
    QList<QUrl> opened;
    // The opener is set on the class, not on one page, and this one holds a reference to the local
    // list. It must be replaced before the test returns.
    GStepFinalize::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    pages->files->measurementFolder = QStringLiteral("//server/share/measurements");
    pages->finalize->form()->buttonmeasurements->click();
    pages->files->measurementFolder = QStringLiteral("/data/measurements");
    pages->finalize->form()->buttonmeasurements->click();
    pages->finalize->form()->buttonProfiles->click();
    // Restored ahead of the ASSERT below, which returns from the test at once when it fails and
    // would leave the opener pointing at a dead list.
    GStepFinalize::setUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    ASSERT_EQ(opened.size(), 3);
    // The server name has to end up as the URL's host and the share as the start of its path; a
    // plain local path has no host.
    EXPECT_EQ(opened[0].host(), QStringLiteral("server"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("/share/measurements"));
    EXPECT_EQ(opened[1].toLocalFile(), QStringLiteral("/data/measurements"));
    EXPECT_EQ(opened[2].toLocalFile(), GStepFinalize::profilesFolder());
}

TEST_F(FinalizeStepTest, LeavingSavesTheJobOrAsksWhenItChanged)
{
    const QString own = pages->job->filePath();
    // Unchanged: saved to its own file without a question.
    pages->finalize->leaveStep();
    EXPECT_TRUE(pages->finalize->accepted);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QFile::exists(own));
    // Removed so that the later check for this file can tell whether the cancelled save wrote it
    // again.
    QFile::remove(own);

    pages->job->setValue(QStringLiteral("Printer"), QStringLiteral("changed"));
    // "Save as..." cancelled: the page stays and nothing is written.
    answers = {QMessageBox::Save};
    // An empty path stands for a cancelled file dialog: the question is answered with Save, but no
    // file is chosen.
    chosenFile.clear();
    pages->finalize->leaveStep();
    EXPECT_FALSE(pages->finalize->accepted);
    // No question was recorded up to here, so entry 0 is the one just asked. value(0) yields an
    // empty string if there is none, which fails the check without a crash.
    EXPECT_EQ(messages.value(0), QStringLiteral("Job settings have been changed. Do you want to save changes?"));
    EXPECT_EQ(fileRequests.value(0), QStringLiteral("Save job as"));
    EXPECT_FALSE(QFile::exists(own));

    // "Save as..." to a path: the job takes the file's name.
    answers = {QMessageBox::Save};
    chosenFile = home.filePath(QStringLiteral("Renamed.xml"));
    pages->finalize->leaveStep();
    EXPECT_TRUE(pages->finalize->accepted);
    // The name is the chosen file's name without folder and suffix: Renamed.xml gives "Renamed".
    EXPECT_EQ(pages->job->name, QStringLiteral("Renamed"));
    EXPECT_TRUE(QFile::exists(chosenFile));

    // No: leaves and marks the changes to be dropped.
    answers = {QMessageBox::No};
    pages->finalize->leaveStep();
    EXPECT_TRUE(pages->finalize->accepted);
    EXPECT_TRUE(pages->discardJob);
    // ... but a spot job stays.
    pages->job->kind = 2;
    answers = {QMessageBox::No};
    // The step before left accepted true, so the false expected next can only come from this call:
    // for kind 2, answering No does not let the page go.
    pages->finalize->leaveStep();
    EXPECT_FALSE(pages->finalize->accepted);
    pages->job->kind = 3;

    // Moving back saves nothing.
    pages->lastMoveBackward = true;
    // The earlier questions are still in the list. Without clearing it, the empty check could not
    // show that moving back asks nothing.
    messages.clear();
    pages->finalize->leaveStep();
    EXPECT_TRUE(pages->finalize->accepted);
    EXPECT_TRUE(messages.isEmpty());
}
