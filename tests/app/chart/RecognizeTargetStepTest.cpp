// The recognition page in a test wizard, on the pvq persona of the instrument simulator, with
// camera pictures drawn by tests/support/camera_images.py: the states the page passes through, the
// positions it writes, the corners option and the failed-recognition upload to the HTTPS stub.
#include "PageOnSimulatorFixture.h"

#include "chart/recognition/GStepRecognizeTarget.h"
#include "chart/camera/RecognitionFiles.h"
#include "foundation/LoadWindow.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "mainwindow/InstrumentModelTests.h"
#include "support/WebStub.h"

#include "kandrel/camera.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <array>
#include <cmath>
#include <set>

namespace {

// The unit versions come from the simulated unit itself.
class InstrumentHost : public TestMainWindow {
public:
    // The reply waits in the library's receive buffer, so it is read before another command is
    // sent. A command that fails gives an empty map.
    QMap<QString, QString> readUnitFirmwareVersions() const override
    {
        if (Zudiruv_SendCommand("GIV\r") != 1)
            return {};
        return parseUnitFirmwareVersions(QString::fromLatin1(Zudiruv_Get_s_RxBuffer()));
    }
};

// The camera's image-to-table transform: turned by a quarter, 0.25 mm pixels in 0.1 mm units.
constexpr double Affine[6] = {0.0, 2.5, 100.0, 2.5, 0.0, 50.0};

// A test first calls picture(), which generates the camera image and fills the job's record to
// match, and then recognise(), which moves the wizard onto the page and waits for the result. The
// page under test has index 1 and the one after it index 2. Results are read from the page's
// labels and view and from the files of the job, and compared with the generator's truth or with a
// separate checker script.
class RecognizeTargetStepTest : public PageOnSimulatorFixture<GStepRecognizeTarget, InstrumentHost> {
protected:
    void SetUp() override
    {
        PageOnSimulatorFixture::SetUp();
        // A failed ASSERT inside the helper would end only the helper, so this wrapper ends SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(connectSimulator("qmx-pvq"));
        // The flag belongs to the library and not to the fixture, so a run cancelled by an earlier
        // test could still be felt here.
        Zudiruv_Set_s_bCancel(0);
        WizardInstrument i = connected();
        i.qmx = i.pvq = i.pvqOrQmxVqType = true;
        i.modelName = QStringLiteral("QMX pvq");
        hostPage(QStringLiteral("Recognition wizard"), i);
        newJob(QStringLiteral("Job1"));
        // Answers Yes where it is offered and Ok otherwise, so no message box can block a test.
        // Each message is kept as "title: text" for the checks.
        previousAnswerer = PromptService::setAnswerer([this](const PromptService::Message& m) {
            prompts << m.title + QStringLiteral(": ") + m.text;
            return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // Stands in for the user in the dialog that follows a failed recognition. sendFailed is
        // read when the dialog opens, so a test has to set it before the run.
        previousDialogAnswerer = PromptService::setDialogAnswerer([this](QDialog& dialog) {
            ++failedDialogs;
            if (auto* comment = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Comment")))
                comment->setPlainText(QStringLiteral("blank sheet"));
            return sendFailed ? QDialog::Accepted : QDialog::Rejected;
        });
    }

    void TearDown() override
    {
        // Both answerers point to this fixture, so the earlier ones have to be back before it is
        // destroyed.
        PromptService::setAnswerer(previousAnswerer);
        PromptService::setDialogAnswerer(previousDialogAnswerer);
        PageOnSimulatorFixture::TearDown();
    }

    // The camera picture of the job: a generated grid of rows x cols patches (the job's columns are
    // the picture's rows), and the record laid out for it. Returns the generator's truth.
    QJsonObject picture(int rows, int cols, const QString& arguments)
    {
        const QString folder = RecognitionFiles::jobFolder(job->name);
        QDir().mkpath(folder + QStringLiteral("/Input"));
        QProcess python;
        // The extra arguments are split at spaces, so none of them may contain one. The script
        // writes the picture and, beside it, image.json with the true corners, centres and pitch.
        python.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(TESSORA_SOURCE_DIR "/tests/support/camera_images.py"), QStringLiteral("grid"),
                RecognitionFiles::inputPicture(job->name), QStringLiteral("--rows"), QString::number(rows),
                QStringLiteral("--cols"), QString::number(cols)}
                + arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        Zudiruv_SetWorkingPathTRO(QFile::encodeName(folder).constData());
        ZudiruvTarget& t = *job->target;
        // The image part is reset first and filled in only after the layout has been initialised,
        // so neither call can overwrite the values set below.
        Zudiruv_ResetImage(&t);
        // The picture is turned by a quarter, so its rows are counted along the job's X:
        // picture(6, 4, ...) gives 6 patches in X and 4 in Y.
        t.Patches_X = rows;
        t.Patches_Y = cols;
        t.Number_of_Pages = 1;
        t.Current_Page = 1;
        t.Patch_Size_X_mm = t.Patch_Size_Y_mm = 8.0;
        t.Separator_Size_X_mm = t.Separator_Size_Y_mm = 1.5;
        t.Use_AutoRecognition = 1;
        EXPECT_EQ(Zudiruv_InitTarget(&t), 1);
        ZudiruvImageSection& s = t.ImageSection;
        // Has to agree with Affine: 0.25 mm is 2.5 units of 0.1 mm, the scale used there.
        s.resolution = 0.25;
        s.imageMode = 2;
        // Only the bare name goes into the record; the folder was given to the library separately
        // above.
        std::snprintf(s.imageFileName, sizeof s.imageFileName, "image.jpg");
        std::copy(std::begin(Affine), std::end(Affine), s.affineTrans);
        QFile truth(folder + QStringLiteral("/Input/image.json"));
        EXPECT_TRUE(truth.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(truth.readAll()).object();
    }

    // Next onto the page, and the recognition's end (the status line no longer in progress).
    bool recognise()
    {
        if (!navigate(10000))
            return false;
        // The end of the thread alone is not enough, since its signals reach the page through the
        // event loop and may still be waiting. The load window must have closed and the status
        // line must show a final text as well.
        return waitFor([this] { return !page()->thread->isRunning() && !activeLoadWindow && finishedText(); }, 60000);
    }

    // The text shown during a run matches none of these three, so it counts as unfinished.
    bool finishedText() const
    {
        const QString status = page()->ui.lblRecognitionStatus->text();
        return status.endsWith(QStringLiteral(" - Successful")) || status.endsWith(QStringLiteral(" - Fail"))
            || status == QStringLiteral("Recognition progress canceled");
    }

    QString status() const { return page()->ui.lblRecognitionStatus->text(); }
    QString steps() const { return page()->ui.lblRecognitionSteps->text(); }

    // The positions file as (x, y) pairs.
    QList<QPoint> positions() const
    {
        // A missing file gives an empty list, so the tests check the size before they use the
        // points. The empty piece after the last line end is skipped, and a line without exactly
        // two numbers fails the test.
        QList<QPoint> points;
        QFile file(RecognitionFiles::positionsFile(job->name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return points;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) {
                const QList<QByteArray> xy = line.split(' ');
                EXPECT_EQ(xy.size(), 2) << line.toStdString();
                points << QPoint(xy.value(0).toInt(), xy.value(1).toInt());
            }
        return points;
    }

    // What the independent checker makes of the centres file with the served transform.
    QList<QPoint> checkerPositions() const
    {
        // The script reads the centres file written during the run and applies the six numbers of
        // Affine. If it does not run, the list stays empty and cannot equal the 24 positions it is
        // compared with.
        QStringList args{QStringLiteral(TESSORA_SOURCE_DIR "/tests/checkers/patch_positions.py"), QStringLiteral("--truncate"),
            RecognitionFiles::centresFile(job->name)};
        for (double a : Affine)
            args << QString::number(a);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), args);
        python.waitForFinished(30000);
        QList<QPoint> points;
        for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                points << QPoint(line.split(',').value(0).toInt(), line.split(',').value(1).toInt());
        return points;
    }

    // Pictures are saved only when TESSORA_SCREENSHOTS names a folder, which has to exist already;
    // a normal run writes none.
    void screenshot(const QString& name) const
    {
        const QByteArray folder = qgetenv("TESSORA_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::string lastCommand() const
    {
        const std::vector<std::string> sent = commands();
        // back() may not be called on an empty vector, hence the empty string when nothing was
        // sent.
        return sent.empty() ? std::string() : sent.back();
    }

    // The command that sends the table home, built from the library's own home position, so the
    // tests hold no fixed coordinates. It is the last command expected after a failed or a
    // cancelled run.
    static std::string homeMove()
    {
        return "GL=PA" + std::to_string(Zudiruv_Get_s_nXYTableHomeX()) + "," + std::to_string(Zudiruv_Get_s_nXYTableHomeY());
    }

    QStringList prompts;
    int failedDialogs = 0;
    bool sendFailed = false;
    PromptService::Answerer previousAnswerer;
    PromptService::DialogAnswerer previousDialogAnswerer;
};

TEST_F(RecognizeTargetStepTest, ACompleteChartIsDrawnAndItsPositionsWrittenOnNext)
{
    picture(6, 4, QStringLiteral("--seed 3"));
    ASSERT_TRUE(recognise());
    EXPECT_EQ(status(), QStringLiteral("Recognizing target - Successful"));
    EXPECT_EQ(steps(), QStringLiteral("If you consider the results are incorrect please see additional options."));
    // One marker for each of the 6 x 4 patches.
    EXPECT_EQ(page()->view->recognizedMarkerCount(), 24);
    EXPECT_TRUE(page()->ui.widgetAdditionalOptions->isVisibleTo(page()));
    // After a success the options stay folded away behind their button; after a failure the page
    // opens them by itself.
    EXPECT_FALSE(page()->ui.groupBoxIndicateTarget->isVisibleTo(page()));
    EXPECT_TRUE(window->next->isEnabled());
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    screenshot(QStringLiteral("recognized"));

    // The positions file is written on leaving the page, so it can be read only after this step.
    ASSERT_TRUE(navigate(10000));
    EXPECT_EQ(wizard->currentIndex, 2);
    const QList<QPoint> written = positions();
    ASSERT_EQ(written.size(), 24);
    // Compared entry by entry, so the order of the patches counts as much as the transform and its
    // truncation.
    EXPECT_EQ(written, checkerPositions());
}

TEST_F(RecognizeTargetStepTest, ContinuousMeasuringGoesOnByItselfAfterARecognition)
{
    picture(6, 4, QStringLiteral("--seed 3"));
    job->target->Continuous_Measurement_Mode = 4;
    job->target->Continuous_Measurement_Page = 1;
    ASSERT_TRUE(navigate(10000));
    // Next is pressed only once, to enter the page. recognise() is not used because the page may
    // already have been left by the time its status is looked at.
    ASSERT_TRUE(waitFor([&] { return wizard->currentIndex == 2; }, 60000));
    EXPECT_EQ(positions().size(), 24);
}

TEST_F(RecognizeTargetStepTest, StartRecognisesAgainInsideTheDrawnRectangle)
{
    const QJsonObject truth = picture(6, 4, QStringLiteral("--seed 3"));
    ASSERT_TRUE(recognise());
    ASSERT_EQ(status(), QStringLiteral("Recognizing target - Successful"));
    page()->ui.btnAdditionalOptions->click();
    ASSERT_TRUE(page()->ui.groupBoxIndicateTarget->isVisibleTo(page()));
    page()->ui.btnEditTargetLimits->click();
    ASSERT_EQ(page()->view->editMode, GStepRecognizeTargetView::TargetLimits);

    // Around the chart's corners with a margin, dragged in the view.
    const QJsonArray corners = truth[QStringLiteral("corners")].toArray();
    // The first and the third corner of the generated chart lie opposite each other. Moving both
    // outwards by 20 pixels keeps the whole chart inside the rectangle.
    const QPointF topLeft(corners[0].toArray()[0].toDouble() - 20, corners[0].toArray()[1].toDouble() - 20);
    const QPointF bottomRight(corners[2].toArray()[0].toDouble() + 20, corners[2].toArray()[1].toDouble() + 20);
    QWidget* port = page()->view->viewport();
    const QPoint from = page()->view->mapFromScene(topLeft), to = page()->view->mapFromScene(bottomRight);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    ASSERT_TRUE(page()->changesPending);
    ASSERT_TRUE(page()->ui.btnStart->isEnabled());
    // Copied now, so that the record can be compared with it after the second run.
    const std::array<float, 8> area = page()->thread->recognitionArea;
    EXPECT_NE(area[0], -1.0f);
    // The eight numbers are the x and y of four corners, in the order top left, bottom left,
    // bottom right, top right. So the first two share x, the first and the last share y, and -1
    // would mean that no area was drawn.
    EXPECT_EQ(area[0], area[2]);
    EXPECT_EQ(area[1], area[7]);
    EXPECT_LT(area[0], area[4]);
    EXPECT_LT(area[1], area[3]);

    page()->ui.btnStart->click();
    // The status must change during the click itself. The first run ended with the same success
    // text, so the wait below would otherwise be over at once without a second run.
    EXPECT_EQ(status(), QStringLiteral("Recognition in progress... Please wait until completion."));
    ASSERT_TRUE(waitFor([&] {
        return status() == QStringLiteral("Recognizing target - Successful") && !page()->thread->isRunning() && !activeLoadWindow;
    }, 60000));
    // The worker hands the drawn corners on unchanged, so they are compared without a tolerance.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(job->target->ImageSection.frameCorners[i], area[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(page()->view->recognizedMarkerCount(), 24);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

TEST_F(RecognizeTargetStepTest, ResetBringsBackTheRecognisedCentresAfterCornerClicks)
{
    const QJsonObject truth = picture(6, 4, QStringLiteral("--seed 3"));
    ASSERT_TRUE(recognise());
    page()->ui.btnAdditionalOptions->click();
    page()->ui.btnEditCornersPoints->click();
    // Choosing the corners option takes the recognised markers away and locks Next, because there
    // are no centres to leave with until the corners are set.
    EXPECT_EQ(page()->view->recognizedMarkerCount(), 0);
    EXPECT_FALSE(window->next->isEnabled());
    for (const QJsonValue corner : truth[QStringLiteral("corners")].toArray()) {
        const QPointF p(corner.toArray()[0].toDouble(), corner.toArray()[1].toDouble());
        QTest::mouseClick(page()->view->viewport(), Qt::LeftButton, {}, page()->view->mapFromScene(p));
    }
    ASSERT_TRUE(page()->changesPending);
    // A switch to another option asks first; No keeps the corners.
    PromptService::setAnswerer([this](const PromptService::Message& m) {
        prompts << m.text;
        return QMessageBox::No;
    });
    page()->ui.btnEditTargetLimits->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Current changes will be discarded. Do you want to continue?")});
    // Refusing the question has to release the button that the click had pressed down, or the page
    // would show an option that is not active.
    EXPECT_FALSE(page()->ui.btnEditTargetLimits->isChecked());
    EXPECT_EQ(page()->view->cornerPointList().size(), 4);

    page()->ui.btnReset->click();
    EXPECT_TRUE(page()->view->cornerPointList().isEmpty());
    // The view keeps the last recognised list when its markers are removed, so Reset can draw all
    // 24 again without a new run.
    EXPECT_EQ(page()->view->recognizedMarkerCount(), 24);
    EXPECT_FALSE(page()->changesPending);
    EXPECT_TRUE(window->next->isEnabled());
    EXPECT_FALSE(page()->ui.btnReset->isEnabled());
}

TEST_F(RecognizeTargetStepTest, TheDrawingLineSaysWhetherEveryPatchWasFound)
{
    page()->patchesX = 6;
    page()->patchesY = 4;
    // The slot is called directly, so no worker and no picture are needed; only the product of the
    // two patch counts matters.
    page()->drawRecognizedPatchCenters(true, QString(), 24);
    EXPECT_EQ(steps(), QStringLiteral("Drawing recognized patch centers. - Successful"));
    // One too many is as wrong as one too few: the count has to equal 6 x 4 exactly.
    for (int count : {23, 25}) {
        page()->drawRecognizedPatchCenters(true, QString(), count);
        EXPECT_EQ(steps(), QStringLiteral("Patch centers not entirely recognized.")) << count;
    }
}

// The library completes a grid with an unprinted patch from its neighbours: the drawing line
// follows the number of centres it wrote.
TEST_F(RecognizeTargetStepTest, TheDrawingLineFollowsTheCentresTheLibraryWrote)
{
    picture(6, 4, QStringLiteral("--missing 1 --seed 4"));
    QStringList lines;
    ASSERT_TRUE(navigate(10000));
    // A later text replaces the drawing line, so it is collected while the run goes on and not
    // read at the end.
    ASSERT_TRUE(waitFor([&] {
        if (steps().startsWith(QStringLiteral("Drawing")) || steps().startsWith(QStringLiteral("Patch centers")))
            lines << steps();
        return !page()->thread->isRunning() && finishedText();
    }, 60000));
    ASSERT_FALSE(lines.isEmpty());
    // The expected text follows from the number of lines in the file, so the test holds whether or
    // not the library fills the gap.
    const int count = RecognitionFiles::countPatchLines(RecognitionFiles::centresFile(job->name));
    EXPECT_EQ(lines.last(), count == 24 ? QStringLiteral("Drawing recognized patch centers. - Successful")
                                        : QStringLiteral("Patch centers not entirely recognized."))
        << count;
}

TEST_F(RecognizeTargetStepTest, ABlankPageFailsAndSendsOneUploadOnSend)
{
    tessora::test::WebStub stub;
    ASSERT_TRUE(stub.started());
    // Set before the run, so that the upload goes to the local server. Its certificate is accepted
    // through the extra CA file.
    Settings::setValue(Settings::WebMakerServer, stub.baseUrl());
    Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
    stub.script({QJsonObject{{QStringLiteral("path"), QStringLiteral("/TessoraWeb/webservice/service.php")},
        {QStringLiteral("body"), QStringLiteral("stored")}}});
    // All six rows are blank, so the sheet shows no patch at all.
    picture(6, 4, QStringLiteral("--blank-rows 0,1,2,3,4,5"));
    sendFailed = true;
    ASSERT_TRUE(recognise());
    EXPECT_EQ(status(), QStringLiteral("Recognizing target - Fail"));
    EXPECT_EQ(failedDialogs, 1);
    EXPECT_TRUE(page()->ui.groupBoxIndicateTarget->isVisibleTo(page()));
    EXPECT_TRUE(page()->ui.btnEditCornersPoints->isEnabled());
    EXPECT_FALSE(window->next->isEnabled());
    // Checked before the firmware question further down, which would itself become the last
    // command.
    EXPECT_EQ(lastCommand(), homeMove());
    screenshot(QStringLiteral("failed"));
    // The upload goes on after the dialog has closed, and the page drops its pointer when it is
    // over. Only then is the list of requests complete.
    ASSERT_TRUE(waitFor([&] { return page()->upload.isNull(); }, 30000));
    const QList<QJsonObject> requests = stub.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][QStringLiteral("query")].toString(), QStringLiteral("action=uploadrecognition"));
    const QString body = requests[0][QStringLiteral("body")].toString();
    const QMap<QString, QString> units = parseUnitFirmwareVersions(
        Zudiruv_SendCommand("GIV\r") == 1 ? QString::fromLatin1(Zudiruv_Get_s_RxBuffer()) : QString());
    // With an empty version the check below would look for the field's name alone and pass without
    // a value.
    ASSERT_FALSE(units.value(QStringLiteral("Platform")).isEmpty());
    // Each field of a multipart body has its header, an empty line and then the value. "4 X 6"
    // gives the patches in Y first and those in X second.
    for (const QString& part : {QStringLiteral("name=\"platformFirmwareVersion\"\r\n\r\n") + units.value(QStringLiteral("Platform")),
             QStringLiteral("name=\"rowsXcolumns\"\r\n\r\n4 X 6"), QStringLiteral("name=\"jobName\"\r\n\r\nJob1"),
             QStringLiteral("name=\"clientCommentPart\"\r\n\r\nblank sheet"), QStringLiteral("name=\"instrument\"\r\n\r\nQMX pvq"),
             QStringLiteral("filename=\"chart_info.xml\"")})
        EXPECT_TRUE(body.contains(part)) << part.toStdString();
}

TEST_F(RecognizeTargetStepTest, CancelStopsTheRunAndPreselectsARetake)
{
    picture(6, 4, QStringLiteral("--seed 3"));
    job->target->Use_AutoRecognition = 0; // the head is lowered first: the run is still busy below
    sim->Inject("delay", 1, 1000);
    // The test goes on as soon as the worker runs, while recognise() would wait until there is
    // nothing left to cancel.
    window->next->click(); // queued to the wizard
    ASSERT_TRUE(waitFor([&] { return wizard->currentIndex == 1 && page()->thread->isRunning(); }, 10000));
    page()->cancelProcess();
    // The text changes at once, while the worker is still busy. It is checked again after the
    // worker's end, because the failure the worker then reports must not turn it into "Fail".
    EXPECT_EQ(status(), QStringLiteral("Recognition progress canceled"));
    ASSERT_TRUE(waitFor([&] { return !page()->thread->isRunning() && !activeLoadWindow; }, 60000));
    // The retake is selected while the page handles the end of the run, which can come after the
    // thread has stopped, hence a wait of its own.
    ASSERT_TRUE(waitFor([&] { return page()->ui.btnRerunRecognition->isChecked(); }, 10000));
    EXPECT_TRUE(page()->thread->stoppedOnRequest);
    EXPECT_EQ(status(), QStringLiteral("Recognition progress canceled"));
    EXPECT_TRUE(page()->ui.btnStart->isVisibleTo(page()));
    EXPECT_TRUE(page()->ui.btnStart->isEnabled());
    EXPECT_FALSE(window->next->isEnabled());
    // The library's cancel flag is lowered again, so that the next run does not start out as
    // cancelled.
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
    // A run the user has stopped is not a failed recognition, so no upload is offered.
    EXPECT_EQ(failedDialogs, 0);
    EXPECT_EQ(lastCommand(), homeMove());
}

// Four clicks on the true corners of a chart the recognition could not find.
class CornersAfterFailure : public RecognizeTargetStepTest, public ::testing::WithParamInterface<int> {};

TEST_P(CornersAfterFailure, RebuildTheGridThatLeavingWrites)
{
    const int continuousMode = GetParam();
    const QJsonObject truth = picture(6, 4, QStringLiteral("--blank-rows 0,1,2,3,4,5"));
    job->target->Continuous_Measurement_Mode = continuousMode;
    job->target->Continuous_Measurement_Page = 1;
    ASSERT_TRUE(recognise());
    ASSERT_EQ(status(), QStringLiteral("Recognizing target - Fail"));
    // There is no file at this point, so one found at the end can only come from the page.
    EXPECT_FALSE(QFile::exists(RecognitionFiles::centresFile(job->name))) << "no centres for an unreadable page";

    page()->ui.btnEditCornersPoints->click();
    EXPECT_EQ(page()->view->editMode, GStepRecognizeTargetView::CornerPoints);
    for (const QJsonValue corner : truth[QStringLiteral("corners")].toArray()) {
        const QPointF p(corner.toArray()[0].toDouble(), corner.toArray()[1].toDouble());
        QTest::mouseClick(page()->view->viewport(), Qt::LeftButton, {}, page()->view->mapFromScene(p));
    }
    ASSERT_EQ(page()->view->patchCenters().size(), 24);
    EXPECT_TRUE(window->next->isEnabled());
    screenshot(QStringLiteral("corners"));
    ASSERT_TRUE(navigate(10000));
    ASSERT_EQ(wizard->currentIndex, 2);

    // Each written position lies nearest its own patch: within a third of a pitch, all 24 distinct.
    const QList<QPoint> written = positions();
    ASSERT_EQ(written.size(), 24);
    // The distance between two patches, converted from pixels to table units by the 2.5 in Affine.
    const double pitch = truth[QStringLiteral("pitchPx")].toArray()[0].toDouble() * Affine[1];
    std::set<int> nearest;
    // Each position is compared with all true centres after the same transform. For example, pixel
    // (10, 20) goes to X = 2.5 * 20 + 100 = 150 and Y = 2.5 * 10 + 50 = 75.
    for (const QPoint& p : written) {
        int best = -1;
        double bestDistance = 1e9;
        const QJsonArray centres = truth[QStringLiteral("centres")].toArray();
        for (int k = 0; k < centres.size(); ++k) {
            const double x = centres[k].toArray()[0].toDouble(), y = centres[k].toArray()[1].toDouble();
            const double d = std::hypot(p.x() - (Affine[0] * x + Affine[1] * y + Affine[2]),
                p.y() - (Affine[3] * x + Affine[4] * y + Affine[5]));
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        // A third of a pitch leaves room for the whole pixels of the clicks and the whole units of
        // the file, yet is less than half a pitch, so the nearest patch is never in doubt.
        EXPECT_LT(bestDistance, pitch / 3) << p.x() << "," << p.y();
        nearest.insert(best);
    }
    // A set keeps equal entries once, so it reaches 24 only if no patch was hit twice.
    EXPECT_EQ(nearest.size(), 24u);

    QFile centres(RecognitionFiles::centresFile(job->name));
    // Only mode 5 also gets a centres file made from the corners; in mode 0 leaving the page
    // writes the positions alone.
    if (continuousMode == 5) {
        ASSERT_TRUE(centres.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = centres.readAll().split('\n');
        // The header and 24 centres; splitting adds an empty piece after the last line end.
        ASSERT_GE(lines.size(), 25);
        EXPECT_EQ(lines[0], QByteArray("Patch_no, Pos_x, Pos_Y, R, G, B"));
        const QList<QPointF> rebuilt = page()->view->patchCenters();
        // std::lround rounds halves away from zero, the same rule the file is written with.
        for (int k = 0; k < 24; ++k)
            EXPECT_EQ(lines[k + 1], QStringLiteral("1,%1,%2,0,0,0").arg(std::lround(rebuilt[k].x())).arg(std::lround(rebuilt[k].y())).toLatin1());
    } else {
        EXPECT_FALSE(centres.exists());
    }
}

// Runs the test once without continuous measuring and once in the mode that writes the centres
// too.
INSTANTIATE_TEST_SUITE_P(Modes, CornersAfterFailure, ::testing::Values(0, 5));

TEST_F(RecognizeTargetStepTest, PositionsThatCannotBeWrittenKeepThePage)
{
    picture(6, 4, QStringLiteral("--seed 3"));
    ASSERT_TRUE(recognise());
    ASSERT_EQ(status(), QStringLiteral("Recognizing target - Successful"));
    // A folder where the file belongs: it can be neither removed nor replaced.
    QDir().mkpath(RecognitionFiles::positionsFile(job->name) + QStringLiteral("/blocked"));
    // The click is used alone because the wizard must not move on; the message is the sign that
    // the attempt is over.
    window->next->click(); // queued to the wizard
    ASSERT_TRUE(waitFor([&] { return !prompts.isEmpty(); }, 10000));
    EXPECT_EQ(wizard->currentIndex, 1);
    // exists() would be true for the folder that blocks the place, so the check asks for a regular
    // file.
    EXPECT_FALSE(QFileInfo(RecognitionFiles::positionsFile(job->name)).isFile());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Tessora: The patch positions could not be written"))) << prompts[0].toStdString();
}

TEST_F(RecognizeTargetStepTest, EnteringByPreviousChangesNothing)
{
    picture(6, 4, QStringLiteral("--seed 3"));
    // Marks the page as reached by going back. Entering it must then leave the worker alone, so
    // that results already there are not replaced by a new run.
    wizard->lastNavigation = 2;
    page()->enterStep();
    EXPECT_FALSE(page()->thread->isRunning());
    EXPECT_EQ(status(), QStringLiteral("Recognition in progress... Please wait until completion."));
}

} // namespace
