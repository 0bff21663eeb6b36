// Positioning a target by hand: the table geometry as one table, and the page on the instrument
// simulator (stored positions read and written back, defaults, arrow keys, contactless mode).
#include "PageOnSimulatorFixture.h"

#include "chart/positioning/GStepManualPositioning.h"
#include "foundation/PromptService.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/positioning/ManualPositioningGeometry.h"

#include "kandrel/table.h"

#include <QProcess>

namespace {

// Checks hand positioning on two levels: first the geometry and text functions as plain calls,
// then the wizard page against the instrument simulator. In the page tests start() connects, hosts
// the page and makes the job; a test then puts sizes and stored positions on the job, because the
// first navigate() enters the page and reads them. Leaving the page, with a second navigate() or a
// click on Next, either writes the corners into the job's target record or is refused. What the
// instrument was told is read from the simulator's command list, cleared just before the action
// under test.
struct GeometryCase {
    const char* model;
    bool connectedQmx;
    bool connectedPvq;
    double sizeX;
    double sizeY;
    int extentX;
    int extentY;
    QPoint firstCorner;
    QPoint secondCorner;
};

class PositioningGeometry : public ::testing::TestWithParam<GeometryCase> {};

// The second corner is derived from the first, so the first is computed once and passed on. On QMX
// it lies one X extent to the left at the same y, on the T tables one Y extent further along y at
// the same x: for the T40, 1100 + 770 = 1870.
TEST_P(PositioningGeometry, ExtentsAndDefaultCorners)
{
    const GeometryCase& c = GetParam();
    PositioningTable table;
    table.model = c.model;
    table.connectedQmx = c.connectedQmx;
    table.connectedPvq = c.connectedPvq;
    EXPECT_EQ(targetExtentX(table, c.sizeX, c.sizeY), c.extentX);
    EXPECT_EQ(targetExtentY(table, c.sizeX, c.sizeY), c.extentY);
    const QPoint first = defaultFirstCorner(table);
    EXPECT_EQ(first, c.firstCorner);
    EXPECT_EQ(defaultSecondCorner(table, first, c.sizeX, c.sizeY), c.secondCorner);
}

// The plain QMX row has a target wider than the room to its left: 754 - 854 = -100. The geometry
// functions return that negative x unclamped; the page is what stops it at 0, as a later test
// checks.
INSTANTIATE_TEST_SUITE_P(Models, PositioningGeometry, ::testing::Values(
    GeometryCase{"Zudiruv QMX Pvq", true, true, 100, 50, 668, 142, {1765, 190}, {1765 - 668, 190}},
    GeometryCase{"Zudiruv QMX S2", true, false, 100, 50, 334, 165, {775, 65}, {775 - 334, 65}},
    GeometryCase{"Zudiruv QMX", true, false, 300, 100, 854, 284, {754, 73}, {-100, 73}},
    GeometryCase{"Zudiruv T40", false, false, 100, 50, 350, 770, {130, 1100}, {130, 1870}},
    GeometryCase{"Zudiruv T100", false, false, 100, 60, 379, 765, {0, 0}, {0, 765}},
    GeometryCase{"Zudiruv T50 s2", false, false, 100, 60, 477, 646, {0, 0}, {0, 646}}));

// Parsing is all or nothing: too few numbers or one that is no integer gives no value, so a caller
// never gets a half-filled array. Negative numbers are written out as they are.
TEST(PositioningText, SixIntegersOrNothing)
{
    EXPECT_EQ(parsePositionText("100,200,300,200,300,900"), (std::array<int, 6>{100, 200, 300, 200, 300, 900}));
    EXPECT_FALSE(parsePositionText("1,2,3"));
    EXPECT_FALSE(parsePositionText("1,2,3,4,5,x"));
    EXPECT_FALSE(parsePositionText(""));
    EXPECT_EQ(positionText({-1, 2, 3, 4, 5, 6}), "-1,2,3,4,5,6");
}

class ManualPositioningTest : public PageOnSimulatorFixture<GStepManualPositioning> {
protected:
    // The qmx and pvq flags are set by hand on a copy of the connected instrument, so a test must
    // pass flags that suit its persona. The job gets a 100 x 100 target; a test wanting another
    // size changes it before its first navigate().
    void start(const std::string& persona, bool qmx, bool pvq)
    {
        ASSERT_NO_FATAL_FAILURE(connectSimulator(persona));
        WizardInstrument instrument = connected();
        instrument.qmx = qmx;
        instrument.pvq = instrument.pvqOrQmxVqType = pvq;
        // The measure-target page is reached only through the positioning page.
        hostPage(QStringLiteral("Positioning wizard"), instrument, {[](GBaseWizard* w) { return new GStepMeasureTarget(w); }});
        newJob(QStringLiteral("Positioned"));
        job->target->Target_Size_X = 100;
        job->target->Target_Size_Y = 100;
    }
    // Hides the fixture's method of the same name, hence the qualified call: an unqualified
    // navigate(30000) would find only this one, which takes no argument.
    bool navigate() { return PageOnSimulatorFixture::navigate(30000); }
    // Without the position polls.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> texts;
        // The qualified call is needed, as a plain commands() would call this method again without
        // end. rfind with position 0 matches only at the start of the text, so it works as a
        // prefix test, and the order of the remaining commands is kept.
        for (const std::string& c : PageOnSimulatorFixture::commands())
            if (c.rfind("GXY", 0) != 0)
                texts.push_back(c);
        return texts;
    }
    // Reads the saved file with the external xmllint program, so the check does not depend on the
    // job's own loading code. Its output ends in a newline, hence trimmed(). If xmllint cannot
    // run, the result is empty and a comparison with "0" fails instead of passing by accident.
    QString xpath(const QString& file, const QString& expression)
    {
        QProcess xmllint;
        xmllint.start("xmllint", {"--xpath", expression, file});
        xmllint.waitForFinished(60000);
        return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
    }

};

TEST_F(ManualPositioningTest, AStoredQmxPositionComesBackAndCompletesTheFourthCorner)
{
    start("qmx", true, false);
    // Pos_Number selects which stored text is read: Pos1 here. Pos0 holds ones so that reading the
    // wrong entry would show at once in the corner values.
    job->target->Pos_Number = 1;
    job->setValue("Pos0", "1,1,1,1,1,1");
    job->setValue("Pos1", "100,200,300,200,300,900");
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    EXPECT_EQ(page->cornerX[0], 100);
    EXPECT_EQ(page->cornerY[0], 200);
    EXPECT_EQ(page->cornerX[1], 300);
    EXPECT_EQ(page->cornerX[2], 300);
    EXPECT_EQ(page->cornerY[2], 900);
    ASSERT_TRUE(navigate());
    EXPECT_EQ(wizard->currentIndex, 2);
    // The page knows three corners and the fourth completes the parallelogram as first + third -
    // second: x = 100 + 300 - 300 = 100, y = 200 + 900 - 200 = 900.
    EXPECT_EQ(job->target->Corner_X[3], 100);
    EXPECT_EQ(job->target->Corner_Y[3], 900);
    auto* measure = dynamic_cast<GStepMeasureTarget*>(wizard->stepAt(3));
    ASSERT_NE(measure, nullptr);
    EXPECT_TRUE(measure->targetPositioned);
    ASSERT_NE(measure->measuringRecord(), nullptr) << "rebuilt from the job";
    EXPECT_EQ(measure->measuringRecord()->Pos_Number, 1);
    EXPECT_EQ(measure->measuringRecord()->Corner_Y[3], 900);
    const QString file = home.path() + "/Positioned.xml";
    ASSERT_TRUE(job->save(file));
    // Only the position selected by Pos_Number reaches the file. Pos0 was set on the job above and
    // is still absent from the saved XML.
    EXPECT_EQ(xpath(file, "string(/Job/Pos1)"), "100,200,300,200,300,900");
    EXPECT_EQ(xpath(file, "count(/Job/Pos0)"), "0");
    EXPECT_EQ(xpath(file, "count(/Job/Pos2)"), "0");
}

TEST_F(ManualPositioningTest, AShortStoredTextGivesTheDefaultsAndAWideTargetStopsAtXZero)
{
    start("qmx", true, false);
    job->target->Pos_Number = 1;
    job->target->Target_Size_X = 300;
    // Three numbers do not parse as a position, so the page falls back to its default corners as
    // if nothing were stored.
    job->setValue("Pos1", "1,2,3");
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    EXPECT_EQ(page->cornerX[0], 754);
    EXPECT_EQ(page->cornerY[0], 73);
    EXPECT_EQ(page->ui.spinBoxXUpperRight->value(), 0) << "(754 - 854, 73) shown on the table";
    // The stored corner is clamped together with the spin box, so display and data agree. Only x
    // is moved; y stays at the default 73.
    EXPECT_EQ(page->cornerX[1], 0);
    EXPECT_EQ(page->cornerY[1], 73);
}

// Corners whose completed parallelogram leaves the table would send the head beyond its travel and
// read beside the sheet: Next is refused with a message and the page stays, not positioned.
TEST_F(ManualPositioningTest, CornersBeyondTheTablesTravelAreRefused)
{
    start("t100", false, false);
    QStringList warned;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        warned << m.text;
        return QMessageBox::Ok;
    });
    // The three given corners complete to a fourth at (1000 + 3000 - 3000, 2900 + 2950 - 100) =
    // (1000, 5750), far beyond the largest y among them.
    job->setValue("Pos0", "1000,2900,3000,100,3000,2950");
    ASSERT_TRUE(navigate());
    ASSERT_EQ(wizard->currentIndex, 1);
    // Next is clicked directly and the wait is for the message, because a refused step gives no
    // page change to wait for.
    window->next->click();
    ASSERT_TRUE(waitFor([&] { return !warned.isEmpty(); }, 30000));
    PromptService::setAnswerer({});
    EXPECT_TRUE(warned.first().startsWith("The target's corners reach beyond the table's travel (x 0 to "))
        << warned.first().toStdString();
    EXPECT_EQ(wizard->currentIndex, 1);
    auto* measure = dynamic_cast<GStepMeasureTarget*>(wizard->findStep(StepKind::MeasureTarget));
    ASSERT_NE(measure, nullptr);
    EXPECT_FALSE(measure->targetPositioned);
}

// Teaching the corners changes no setting of the job: leaving the run afterwards (Quit, Home) asks
// only whether to leave, while a setting really changed still brings the save question.
TEST_F(ManualPositioningTest, TaughtCornersAloneAreNoChangeOfTheJob)
{
    start("t100", false, false);
    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        // Agrees to leave but declines to save, so askToSaveJob() can run to its end in both
        // halves of the test without writing the job.
        return m.text.startsWith("Are you sure") ? QMessageBox::Yes : QMessageBox::No;
    });
    // The job as the job list holds it, read from its file; the run works on a copy.
    const QString file = home.path() + "/Positioned.xml";
    // Saving and loading first gives both sides of the later comparison the same origin; the run's
    // job is then overwritten with the loaded one, so any difference found afterwards arose during
    // the run.
    ASSERT_TRUE(job->save(file));
    Job stored(home.path());
    ASSERT_TRUE(stored.load(file));
    *job = stored;
    // Points at a local variable of this test, which is why it is set back to null before the test
    // ends.
    wizard->selectedJob = &stored;
    wizard->jobSelected = true;
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    page->ui.radioBtnPosCorners->click();
    // QSpinBox::setValue() does not emit editingFinished, which Qt sends when the user presses
    // Enter or leaves the field. The lambda emits it by hand, after each value, to act like typed
    // input.
    const auto teach = [](QSpinBox* x, QSpinBox* y, int xv, int yv) {
        x->setValue(xv);
        emit x->editingFinished();
        y->setValue(yv);
        emit y->editingFinished();
    };
    teach(page->ui.spinBoxXUpperLeft, page->ui.spinBoxYUpperLeft, 1000, 500);
    page->nextCornerBtnClicked();
    teach(page->ui.spinBoxXUpperRight, page->ui.spinBoxYUpperRight, 1000, 1500);
    page->nextCornerBtnClicked();
    teach(page->ui.spinBoxXLower, page->ui.spinBoxYLower, 2000, 1500);
    ASSERT_TRUE(navigate());
    ASSERT_EQ(wizard->currentIndex, 2);
    // Guards the test against passing for nothing: if no corners had reached the record, the job
    // would be unchanged anyway.
    ASSERT_NE(job->target->Corner_X[0] + job->target->Corner_X[1], 0) << "the corners were taught";
    EXPECT_EQ(job->target->Pos_Number, 1);
    EXPECT_TRUE(wizard->askToSaveJob());
    // Comparing the whole list also proves that no save question followed the first one.
    EXPECT_EQ(asked, QStringList{"Are you sure you want to exit this job?"});
    ASSERT_EQ(wizard->job, job) << "unchanged, the job stays";

    asked.clear();
    // A real setting, in contrast to the corners; this one change is enough to bring up the second
    // question.
    job->target->Illuminant += 1;
    EXPECT_TRUE(wizard->askToSaveJob());
    // value(1) gives an empty string when only one question was asked, so that case ends as a
    // failed comparison and not as an index out of range.
    EXPECT_EQ(asked.value(1), "Job settings have been changed. Do you want to save changes?") << asked.join(" | ").toStdString();
    PromptService::setAnswerer({});
    wizard->selectedJob = nullptr;
    job = nullptr; // the wizard dropped its changed job
}

TEST_F(ManualPositioningTest, T40OffsetsAreAddedWhenLeaving)
{
    start("t40", false, false);
    // Different offsets for x and y show which axis each one goes to: x stays as stored, y is
    // shifted.
    Zudiruv_Set_s_nXYTablePositionOffsetX(0);
    Zudiruv_Set_s_nXYTablePositionOffsetY(10);
    job->setValue("Pos0", "100,200,300,200,300,900");
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    ASSERT_EQ(page->slotTL, 1) << "the table layout";
    ASSERT_TRUE(navigate());
    // The first corner gets only a third of the y offset, by integer division: 10 / 3 = 3, so 200
    // becomes 203. The other two get all of it, 210 and 910. The page's first corner lies in
    // record slot 1 here, so page and record indices must not be mixed.
    EXPECT_EQ(job->target->Corner_Y[page->slotTL], 203) << "offY / 3 on the first corner";
    EXPECT_EQ(job->target->Corner_Y[page->slotTR], 210);
    QString stored;
    ASSERT_TRUE(job->getValue("Pos0", stored));
    // The text is written back with the offsets already added, so it holds the same values as the
    // record and not the ones read on entry.
    EXPECT_EQ(stored, "100,203,300,210,300,910");
}

// A new job left as the page lays it out, every corner group visited once: the record gets the
// page's default corners (the T100 its starting rectangle), the ones the filing test measures.
struct DefaultsCase {
    const char* persona;
    bool qmx;
};

class ManualPositioningDefaults : public ManualPositioningTest, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(ManualPositioningDefaults, ANewJobStoresThePageDefaultCornersAfterEveryCornerIsVisited)
{
    start(GetParam().persona, GetParam().qmx, false);
    // Offsets are added to the corners on leaving, as the T40 test shows, and the expected corners
    // contain none.
    Zudiruv_Set_s_nXYTablePositionOffsetX(0);
    Zudiruv_Set_s_nXYTablePositionOffsetY(0);
    // Must agree with the 60 and 40 passed to defaultRecordCorners below, and must be set before
    // the page is entered.
    job->target->Target_Size_X = 60;
    job->target->Target_Size_Y = 40;
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    for (int k = 0; k < 3; ++k)
        page->nextCornerBtnClicked();
    ASSERT_TRUE(navigate());
    // Model and travel are taken from the connected device library rather than from the persona's
    // name, so the expected corners rest on the same table the simulator reports.
    PositioningTable table;
    table.model = QString::fromLatin1(static_cast<const char*>(Zudiruv_Get_s_pModel()));
    table.connectedQmx = GetParam().qmx;
    table.maxX = Zudiruv_Get_s_nXYTableMaxX();
    table.maxY = Zudiruv_Get_s_nXYTableMaxY();
    const auto expected = defaultRecordCorners(table, 60, 40);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(QPoint(job->target->Corner_X[k], job->target->Corner_Y[k]), expected[static_cast<std::size_t>(k)])
            << "slot " << k;

    // The text and every picture say where patch A1 goes: record corner A, the page's second
    // corner on the tables, its first on QMX.
    EXPECT_TRUE(page->ui.labelChartPlacement->text().contains(GetParam().qmx ? "A1 in the upper left corner"
                                                                             : "A1 lies in the lower left corner"))
        << page->ui.labelChartPlacement->text().toStdString();
    // Qt gives a null pixmap without any error when an image cannot be loaded, so every
    // combination of the three modes and three labels is checked.
    for (int mode = 0; mode < 3; ++mode) {
        page->positioningModeChanged(mode, true);
        for (QLabel* picture : {page->ui.labelUpperLeftCorner, page->ui.labelUpperRightCorner, page->ui.labelLowerCorner})
            EXPECT_FALSE(picture->pixmap().isNull()) << "mode " << mode << " " << picture->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ManualPositioningDefaults,
    ::testing::Values(DefaultsCase{"t50", false}, DefaultsCase{"t100", false}, DefaultsCase{"t40", false},
        DefaultsCase{"qmx", true}));

TEST_F(ManualPositioningTest, TheUpArrowRaisesTheVisibleCornerByTwoWithOneMove)
{
    start("qmx", true, false);
    job->setValue("Pos0", "1000,500,800,500,800,900");
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    page->nextCornerBtnClicked();
    // isVisibleTo() asks whether the group would show if the page were shown, so the answer does
    // not depend on the window being on screen.
    ASSERT_TRUE(page->ui.groupUpperRightCorner->isVisibleTo(page));
    // Entering the page and changing the corner may have sent commands of their own; clearing here
    // leaves only what the key press causes.
    sim->Control("clear");
    page->processKey(1);
    EXPECT_EQ(page->cornerY[1], 502);
    EXPECT_EQ(commands(), std::vector<std::string>{"GL=PA800,502"});

    sim->Control("clear");
    // While a step is busy the key is dropped, not queued: neither the corner nor the command list
    // changes.
    wizard->stepBusy = true; // a move is running
    page->processKey(1);
    EXPECT_EQ(page->cornerY[1], 502);
    EXPECT_TRUE(commands().empty());
    wizard->stepBusy = false;
}

TEST_F(ManualPositioningTest, ContactlessOffLowersTheHeadFirstAndFollowsTheCorner)
{
    start("qmx-pvq", true, true);
    job->setValue("Pos0", "1000,500,800,500,800,900");
    ASSERT_TRUE(navigate());
    GStepManualPositioning* page = this->page();
    setHeadLowered(false);
    sim->Control("clear");
    page->contactlessModeChanged(0);
    const std::vector<std::string> sent = commands();
    // Protects begin() + 4 and back() below, and requires at least one command after the four of
    // the mode change. What lies between those four and the final move is left open.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
        (std::vector<std::string>{"V179=-1", "D", "GC4", "P3"}));
    EXPECT_EQ(sent.back(), "GL=PA1000,500");
    EXPECT_TRUE(headLowered());

    sim->Control("clear");
    setHeadLowered(false);
    // Switching contactless mode on sends exactly these four commands. Unlike switching it off, it
    // ends without a move to the corner.
    page->contactlessModeChanged(1);
    EXPECT_EQ(commands(), (std::vector<std::string>{"V179=3600", "D2", "GC5", "P3"}));
}

} // namespace
