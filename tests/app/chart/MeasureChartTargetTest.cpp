// The chart display of a measurement: its page tables, the placing of reference patches by layout,
// the painting of measured patches, and patches reported from a measuring thread.
#include "../TestHome.h"
#include "analyzer/DualColorTable.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "chart/measuring/ReferencePatchColor.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include <kandrel/records.h>
#include <kandrel/target.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QThread>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// Tests the display that shows a chart while it is measured. A test lays out the job record with
// layJob(), sets options and reference name, and only then builds the display, which makes one tab
// with a colour table for each page and loads the reference. Patch values are then written into
// the display's own record, painted by colorPatch() or reported through onPatchMeasured(), and
// read back from the table cells. Pages count from 1 in colorPatch() and patch() but from 0 in
// pageTable(), and cell() takes the column before the row.
class MeasureChartTargetTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        tabsOwner = std::make_unique<QTabWidget>();
    }
    void TearDown() override
    {
        // The tabs go before the job's rows are freed. The displays are local to the tests, so
        // they are already gone when this runs.
        tabsOwner.reset();
        Zudiruv_FreeTarget(&job);
    }

    // The sizes must be in the record before Zudiruv_InitTarget, which sets up the row table from
    // them. Calling this a second time in one test needs Zudiruv_FreeTarget first.
    void layJob(int columns, int rows, int pages, int patches, const char* layout = "")
    {
        job.Patches_X = columns;
        job.Patches_Y = rows;
        job.Number_of_Pages = pages;
        job.Number_of_Patches = patches;
        job.Current_Page = 1;
        std::snprintf(job.File_Format, sizeof job.File_Format, "%s", layout);
        ASSERT_EQ(Zudiruv_InitTarget(&job), 1);
    }

    // The display gets a record with rows of its own, so later changes meant for it go through
    // record(), while settings on job are made before this call.
    std::unique_ptr<MeasureChartTarget> display(int markerMode = 1)
    {
        return std::make_unique<MeasureChartTarget>(nullptr, tabsOwner.get(), &job, Utils::ChartKind, false, true, markerMode);
    }

    // The row table holds the pages one below the other: on a chart with 3 rows per page, row 0 of
    // page 2 is entry (2 - 1) * 3 + 0 = 3.
    static ZudiruvData& patch(MeasureChartTarget& m, int page, int row, int column)
    {
        ZudiruvTarget& t = *m.record();
        return t.Row_Table[(page - 1) * t.Patches_Y + row][column];
    }

    std::unique_ptr<QTabWidget> tabsOwner;
    ZudiruvTarget job{};
};

TEST_F(MeasureChartTargetTest, OneTabPerPageWithGreyNamedCellsWithoutReference)
{
    layJob(3, 2, 2, 10, "QUENVARI - Horizontal (default)");
    auto m = display();
    ASSERT_EQ(tabsOwner->count(), 2);
    EXPECT_EQ(tabsOwner->tabText(0), "Page 1");
    EXPECT_EQ(tabsOwner->tabText(1), "Page 2");
    const DualColorTable* page1 = m->pageTable(0);
    const DualColorTable* page2 = m->pageTable(1);
    ASSERT_TRUE(page1 && page2);
    // Without a reference a cell is named column|row, both counted from 1, so the cell at column
    // 2, row 0 is "3|1".
    EXPECT_EQ(page1->cell(2, 0)->name, "3|1");
    EXPECT_EQ(page1->cell(2, 0)->reference, QColor(220, 220, 220));
    // Patches 6 to 9 fill page 2 up to column 0 of row 1; cells 10 and 11 stay empty.
    EXPECT_EQ(page2->cell(0, 1)->name, "1|2");
    // Two greys tell the cases apart: 220 for a patch that is still to be measured, 245 for a cell
    // that has no patch at all.
    EXPECT_EQ(page2->cell(1, 1)->reference, QColor(245, 245, 245));
    EXPECT_TRUE(page2->cell(1, 1)->name.isEmpty());
    EXPECT_TRUE(page2->cell(2, 1)->name.isEmpty());
    // Reference index: patch 7 lies on page 2, row 0, column 1.
    EXPECT_EQ(m->referenceIndex().size(), 12);
    EXPECT_EQ(m->referenceIndex()[(0 + 1 * 2) * 3 + 1], 7);
    // The count meant here is that of the cells: 12 + 10 = 22. Such a value lies beyond the
    // patches, so it must not be used to look up a reference row.
    EXPECT_EQ(m->referenceIndex()[(1 + 1 * 2) * 3 + 2], 22) << "a cell without patch holds the count plus 10";
}

TEST_F(MeasureChartTargetTest, UnmeasuredPatchesAreBlackOnlyWhenSelected)
{
    layJob(3, 2, 1, 6);
    auto m = display();
    const DualColorTable* table = m->pageTable(0);
    // The arguments are page, row, column, rows per page and whether to select the cell. The
    // result tells whether a reference stands beside the patch, not whether anything was painted.
    EXPECT_FALSE(m->colorPatch(1, 0, 1, 2, false));
    EXPECT_EQ(table->cell(1, 0)->reference, QColor(220, 220, 220)) << "left unchanged";
    EXPECT_FALSE(m->colorPatch(1, 0, 1, 2, true)) << "no reference beside it";
    EXPECT_EQ(table->cell(1, 0)->reference, QColor(0, 0, 0));
    EXPECT_TRUE(table->cell(1, 0)->selected);
    EXPECT_FALSE(m->colorPatch(0, 0, 0, 2, true)) << "pages count from 1";
    // This chart has a single page, so page 2 is refused like page 0.
    EXPECT_FALSE(m->colorPatch(2, 0, 0, 2, true));
}

TEST_F(MeasureChartTargetTest, PatchTextFollowsTheDisplayBits)
{
    layJob(3, 2, 1, 6);
    auto m = display();
    ZudiruvData p{};
    p.Lab_L = 52.34;
    p.Lab_a = 10;
    p.Lab_b = -4.51;
    p.Density_M[0] = 1.23456;
    struct Case {
        int bits;
        int density;
        const char* text;
    };
    // Bit 1 of the display bits writes the Lab text with one decimal, bit 16 the density text with
    // three, so 1.23456 becomes 1.235. The density text also depends on the Density setting: with
    // 7 the bit writes nothing.
    const Case cases[] = {
        {1, 0, "Lab: (52.3,10.0,-4.5) "},
        {0, 0, ""},
        {16 | 1, 1, "Lab: (52.3,10.0,-4.5) Density RGB: (1.235,0.000,0.000) "},
        {16, 7, ""},
    };
    for (const Case& c : cases) {
        m->record()->Display_Values = c.bits;
        m->record()->Density = c.density;
        QString text;
        // The text depends on the bits but the colour does not: a measured patch gets its own
        // colour even when no text is wanted.
        const QColor color = m->patchColor(p, &text, Qt::black);
        EXPECT_EQ(text, c.text) << c.bits;
        EXPECT_NE(color, QColor(Qt::black));
    }
    QString text;
    // A patch without values has no colour of its own, so the caller's fallback comes back
    // unchanged.
    EXPECT_EQ(m->patchColor(ZudiruvData{}, &text, QColor(1, 2, 3)), QColor(1, 2, 3));
}

TEST_F(MeasureChartTargetTest, AutoPositioningModeTwoTurnsTheRows)
{
    layJob(3, 5, 1, 15);
    job.AutoPositioning_Mode = 2;
    auto m = display();
    // A lightness is enough to count as measured for painting; the Measured flag is not set here.
    patch(*m, 1, 0, 1).Lab_L = 50.0;
    EXPECT_FALSE(m->colorPatch(1, 0, 1, 5, false));
    // In this mode the rows are painted from the bottom up: row 0 of 5 appears in table row 5 - 1
    // - 0 = 4, while the column stays the same.
    EXPECT_NE(m->pageTable(0)->cell(1, 4)->reference, QColor(220, 220, 220));
    EXPECT_EQ(m->pageTable(0)->cell(1, 0)->reference, QColor(220, 220, 220));
}

// A patch to be measured again is shown as before it was measured: the grey of a chart without
// reference (in the cell its row is painted in), the reference alone beside none.
TEST_F(MeasureChartTargetTest, AResetPatchIsShownUnmeasuredAgain)
{
    layJob(3, 5, 1, 15);
    job.AutoPositioning_Mode = 2;
    auto m = display();
    const DualColorTable* table = m->pageTable(0);
    // Two neighbours are painted so that the reset of one can be shown to leave the other alone.
    for (int column : {1, 2}) {
        patch(*m, 1, 0, column).Lab_L = 50.0;
        m->colorPatch(1, 0, column, 5, false);
        ASSERT_NE(table->cell(column, 4)->reference, QColor(220, 220, 220));
    }
    // The caller passes the record's row 0; the reset must turn it just as painting does, or it
    // would clear the cell in table row 0 and leave the measured colour in row 4.
    m->resetPatchColor(1, 0, 1);
    EXPECT_EQ(table->cell(1, 4)->reference, QColor(220, 220, 220));
    EXPECT_EQ(table->cell(1, 4)->name, "2|5") << "the cell keeps its name";
    EXPECT_NE(table->cell(2, 4)->reference, QColor(220, 220, 220)) << "its neighbour stays measured";
    // A page or column outside the chart is ignored, and the neighbour checked next shows that no
    // other cell is reset in its place.
    m->resetPatchColor(2, 0, 2); // no such page
    m->resetPatchColor(1, 0, 3); // no such column
    EXPECT_NE(table->cell(2, 4)->reference, QColor(220, 220, 220));

    DualColorTable two(nullptr, false, false);
    two.setTableSize(2, 1);
    two.setReferenceColor(0, 0, Qt::red, "r");
    two.setMeasuredColor(0, 0, Qt::blue, "b");
    // Back to one colour means that the measured half takes over the reference colour, so blue is
    // replaced by red and the cell looks uniform.
    two.resetCellToSingleColor(0, 0);
    EXPECT_FALSE(two.cell(0, 0)->twoColors);
    EXPECT_EQ(two.cell(0, 0)->reference, QColor(Qt::red));
    EXPECT_EQ(two.cell(0, 0)->measured, QColor(Qt::red));
}

TEST_F(MeasureChartTargetTest, ReferenceFromTheKindsFolderIsShownAndCompared)
{
    const QString folder = Utils::GetReferencesFolder(Utils::ChartKind);
    QFile file(folder + "/ref.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CGATS.17\r\nNUMBER_OF_FIELDS 4\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID LAB_L LAB_A LAB_B\r\nEND_DATA_FORMAT\r\n"
               "NUMBER_OF_SETS 3\r\nBEGIN_DATA\r\n1 50 0 0\r\n2 60 40 40\r\n3 90 2 2\r\nEND_DATA\r\n");
    file.close();
    layJob(3, 1, 1, 3);
    // Must be written before display(), as the reference is loaded while the display is built.
    std::snprintf(job.Reference_File_Name, sizeof job.Reference_File_Name, "References\\ref.txt");
    auto m = display();
    ASSERT_TRUE(m->hasReferenceData());
    const DualColorTable* table = m->pageTable(0);
    EXPECT_TRUE(table->cell(0, 0)->name.startsWith("Lab: (50.0,0.0,0.0)"));
    ASSERT_TRUE(table->cell(1, 0)->referenceLab.has_value());

    // Measured beside the reference: a near-grey reference compares by delta E, a coloured one by hue.
    patch(*m, 1, 0, 0) = ZudiruvData{};
    patch(*m, 1, 0, 0).Lab_L = 53.0;
    patch(*m, 1, 0, 0).Lab_a = 4.0;
    // With a reference beside the patch the result is now true and the cell shows both colours.
    // Painting alone marks nothing; that is left to compareMeasuredPatch().
    EXPECT_TRUE(m->colorPatch(1, 0, 0, 1, false));
    EXPECT_TRUE(table->cell(0, 0)->twoColors);
    EXPECT_FALSE(m->hasMarkedPatches());
    m->compareMeasuredPatch(1, 0, 0, 1, 4.0);
    EXPECT_TRUE(m->hasMarkedPatches()) << "the measure page shows the marks' legend";
    // The measured (53, 4, 0) against the reference (50, 0, 0) gives sqrt(3² + 4² + 0²) = 5, which
    // is above the tolerance of 4 passed in.
    EXPECT_NEAR(table->cell(0, 0)->difference, 5.0, 1e-6);
    EXPECT_TRUE(table->cell(0, 0)->outOfTolerance);
    patch(*m, 1, 0, 1).Lab_L = 70.0; // lighter and more chromatic along the same hue: no hue difference
    patch(*m, 1, 0, 1).Lab_a = 50.0;
    patch(*m, 1, 0, 1).Lab_b = 50.0;
    m->compareMeasuredPatch(1, 0, 1, 1, 4.0);
    // Delta E would be sqrt(10² + 10² + 10²), about 17.3, and far out of tolerance. Both colours
    // have a hue angle of 45 degrees, so a difference of 0 proves that hue was compared.
    EXPECT_NEAR(table->cell(1, 0)->difference, 0.0, 1e-3);
    EXPECT_FALSE(table->cell(1, 0)->outOfTolerance);
}

// A chart laid out for DuPont Cromanet CS shows each reference row in the cell its ROW and COL name,
// whatever order the reference lists its rows in, and the measuring thread finds that row for the
// cell; another layout, or places that name no patch each, keep the rows in their order.
TEST_F(MeasureChartTargetTest, ACromanetChartPlacesItsReferenceRowsByRowAndColumn)
{
    // Listed column by column from the right, as some peers write the layout's reference.
    const QByteArray placed = "1 A3 0 0 0 0 1 1 3\r\n2 B3 0 0 0 0 1 2 3\r\n3 A2 0 0 0 0 1 1 2\r\n"
                              "4 B2 0 0 0 0 1 2 2\r\n5 A1 0 0 0 0 1 1 1\r\n6 B1 0 0 0 0 1 2 1\r\n";
    // The second row repeats row 1, column 3, so that place is named twice and row 2, column 3 not
    // at all. Placing by name would lose a patch, hence the fallback to the listed order.
    const QByteArray twice = "1 A3 0 0 0 0 1 1 3\r\n2 B3 0 0 0 0 1 1 3\r\n3 A2 0 0 0 0 1 1 2\r\n"
                             "4 B2 0 0 0 0 1 2 2\r\n5 A1 0 0 0 0 1 1 1\r\n6 B1 0 0 0 0 1 2 1\r\n";
    // ROW and COL count from 1 and the letter follows the row: A3 belongs in table column 2, row
    // 0. The first list is the order after placing, the second the order in the file.
    const QStringList byPlace{"A1", "A2", "A3", "B1", "B2", "B3"}, inOrder{"A3", "B3", "A2", "B2", "A1", "B1"};
    const struct {
        const char* what;
        const char* layout;
        QByteArray rows;
        QStringList names; // the cells' reference names, row by row, each left to right
    } cases[] = {
        {"Cromanet", "DuPont Cromanet CS", placed, byPlace},
        {"another layout", "QUENVARI - Horizontal (default)", placed, inOrder},
        {"two rows naming one patch", "DuPont Cromanet CS", twice, inOrder},
    };
    const QString folder = Utils::GetReferencesFolder(Utils::ChartKind);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(folder + "/placed.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CGATS.17\r\nNUMBER_OF_FIELDS 9\r\nBEGIN_DATA_FORMAT\r\n"
                   "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL\r\nEND_DATA_FORMAT\r\n"
                   "NUMBER_OF_SETS 6\r\nBEGIN_DATA\r\n" + c.rows + "END_DATA\r\n");
        file.close();
        // Each pass lays the job out anew, so the rows of the pass before are released first.
        Zudiruv_FreeTarget(&job);
        layJob(3, 2, 1, 6, c.layout);
        std::snprintf(job.Reference_File_Name, sizeof job.Reference_File_Name, "References\\placed.txt");
        auto m = display();
        ASSERT_TRUE(m->hasReferenceData());
        const DualColorTable* table = m->pageTable(0);
        for (int patch = 0; patch < 6; ++patch) {
            // Patches run along the rows: patch 4 is column 4 % 3 = 1, row 4 / 3 = 1, which is B2
            // when placed by name.
            const int column = patch % 3, row = patch / 3;
            const auto& shown = table->cell(column, row)->referenceRow;
            ASSERT_TRUE(shown.has_value()) << "patch " << patch;
            EXPECT_EQ(shown->name, c.names[patch]) << "patch " << patch;
            // The measuring thread's index names the same row of the reference.
            const int index = m->referenceIndex()[row * 3 + column];
            ASSERT_GE(index, 0);
            EXPECT_EQ(QString::fromStdString(m->referenceData()->sets[std::size_t(index)]->sampleName), c.names[patch]);
        }
    }
}

// The measuring page shows the reference chart the measurement's files pair with, found as they find
// it: "References" and the rest in the job kind's References folder (a "\\" of a job written on
// Windows read as "/"), any other name as the path it names.
TEST_F(MeasureChartTargetTest, TheReferenceShownIsTheOneTheFilesPairWith)
{
    const QString folder = Utils::GetReferencesFolder(Utils::ChartKind);
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    // The same file name exists in the folder and in its subfolder, so the subfolder part of a
    // name has to be followed.
    for (const QString& path : {folder + "/ref.txt", folder + "/sub/ref.txt"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CGATS.17\r\nNUMBER_OF_FIELDS 4\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID LAB_L LAB_A LAB_B\r\n"
                   "END_DATA_FORMAT\r\nNUMBER_OF_SETS 2\r\nBEGIN_DATA\r\n1 50 0 0\r\n2 60 40 40\r\nEND_DATA\r\n");
    }
    // The fourth case names a file that does exist for the chart kind. Showing it for the other
    // kind would mean that the kind was ignored.
    const struct {
        QString named;
        int kind;
        bool shown;
    } cases[] = {
        {"References\\sub\\ref.txt", Utils::ChartKind, true},
        {"References/sub/ref.txt", Utils::ChartKind, true},
        {folder + "/sub/ref.txt", Utils::ChartKind, true},
        // Another kind's References folder holds no such chart.
        {"References\\ref.txt", Utils::VltKind, false},
        {"C:\\Charts\\ref.txt", Utils::ChartKind, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        Zudiruv_FreeTarget(&job);
        layJob(2, 1, 1, 2);
        Utils::WriteRecordText(job.Reference_File_Name, c.named);
        MeasureChartTarget m(nullptr, tabsOwner.get(), &job, c.kind, false, true, 1);
        EXPECT_EQ(m.hasReferenceData(), c.shown);
    }
}

TEST_F(MeasureChartTargetTest, MissingReferenceIsDroppedSilently)
{
    layJob(2, 1, 1, 2);
    std::snprintf(job.Reference_File_Name, sizeof job.Reference_File_Name, "References\\missing.txt");
    auto m = display();
    EXPECT_FALSE(m->hasReferenceData());
    // With no reference loaded, the cells fall back to their column|row names, as on a chart that
    // names none.
    EXPECT_EQ(m->pageTable(0)->cell(1, 0)->name, "2|1");
}

TEST_F(MeasureChartTargetTest, TheDisplayOwnsItsRows)
{
    layJob(4, 3, 2, 24);
    // Entry 3 is the first row of page 2 on a chart with 3 rows per page, the same patch that
    // patch(*m, 2, 0, 2) reaches.
    job.Row_Table[3][2].Lab_L = 42.0;
    job.Row_Table[3][2].Measured = 1;
    {
        auto m = display();
        // Separate rows let the display change and free its own without touching the job's, in
        // either order of destruction. Values already measured are copied over, so a chart taken
        // up again still shows them.
        EXPECT_NE(m->record()->Row_Table, job.Row_Table);
        EXPECT_EQ(patch(*m, 2, 0, 2).Lab_L, 42.0) << "rows copied";
        patch(*m, 2, 0, 2).Lab_L = 10.0;
        EXPECT_EQ(job.Row_Table[3][2].Lab_L, 42.0);
    }
    // The job's rows outlive the display.
    EXPECT_EQ(job.Row_Table[3][2].Lab_L, 42.0);
    // The static pointer to the current display is cleared on destruction, so no pointer to the
    // destroyed one stays behind.
    EXPECT_EQ(MeasureChartTarget::current.load(), nullptr);
}

// The device library reports patches from the measuring thread while the GUI thread runs: the
// display must paint every one, in order, without touching its tables off the GUI thread.
TEST_F(MeasureChartTargetTest, PatchesReportedFromAThreadArePaintedInTheGuiThread)
{
    layJob(40, 25, 1, 1000);
    auto m = display();
    int closed = 0;
    // Connections to a lambda without a context object run in the thread that emits the signal.
    // The plain int counters therefore rely on both signals being emitted in the GUI thread.
    QObject::connect(m.get(), &MeasureChartTarget::closeSplashScreen, [&] { ++closed; });
    int batches = 0;
    QObject::connect(m.get(), &MeasureChartTarget::patchesShown, [&] { ++batches; });
    ZudiruvTarget* record = m->record();
    // A standard thread, joined below, so that ThreadSanitizer sees the end of its writes.
    std::thread writer([record] {
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 40; ++column) {
                // All values are written before the report, because the report carries only row
                // and column and the display reads the colours from the record afterwards.
                ZudiruvData& p = record->Row_Table[row][column];
                // Lightness grows with the row, from 20 to 68, and a with the column, from -20 to
                // 19. Every patch thus has its own Lab values.
                p.Lab_L = 20.0 + row * 2.0;
                p.Lab_a = column - 20.0;
                p.Lab_b = 10.0;
                p.Measured = 1;
                MeasureChartTarget::onPatchMeasured(row, column);
            }
    });
    // Limits the wait to 30 seconds, so a lost report ends in a failed count and not in a hanging
    // test.
    QDeadlineTimer bound(30000);
    // The painting takes place while this thread handles its events; without processEvents() no
    // report would be shown. closeSplashScreen is expected once for each patch, so 1000 means that
    // none was dropped or merged.
    while (closed < 1000 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Joined before the first ASSERT, because a failing ASSERT returns from the test and
    // destroying a std::thread that is still joinable ends the whole program.
    writer.join();
    ASSERT_EQ(closed, 1000);
    // Several patches may be shown together, so the number of batches depends on timing and only
    // the lower bound is fixed.
    EXPECT_GE(batches, 1) << "the page hears of shown patches, to show the marks' legend";
    const DualColorTable* table = m->pageTable(0);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 40; ++column) {
            // The expected colour comes from the same patchColor() the display uses, so this
            // checks that each patch landed in its cell, not the colour conversion itself.
            const QColor expected = m->patchColor(record->Row_Table[row][column], nullptr, Qt::black);
            ASSERT_EQ(table->cell(column, row)->reference, expected) << row << "," << column;
        }
    EXPECT_TRUE(table->cell(39, 24)->selected) << "the last reported patch is selected";
    EXPECT_FALSE(table->cell(0, 0)->selected);

    tabsOwner->resize(900, 600);
    tabsOwner->show();
    QCoreApplication::processEvents();
    const QString shots = qEnvironmentVariable("TESSORA_SCREENSHOTS");
    // The picture is for looking at only; nothing is written unless the environment variable names
    // a folder.
    if (!shots.isEmpty())
        tabsOwner->grab().save(shots + "/measure-chart-target.png");
}

TEST_F(MeasureChartTargetTest, TableSelectsOneCellAndResetsToSingleColours)
{
    DualColorTable table(nullptr, true, false);
    table.setTableSize(3, 2);
    // Columns run from 0 to 2 here, so column 3 is refused and the selection stays as it was.
    EXPECT_FALSE(table.selectCell(3, 0));
    EXPECT_TRUE(table.selectCell(2, 1));
    EXPECT_TRUE(table.selectCell(0, 0));
    EXPECT_FALSE(table.cell(2, 1)->selected) << "one selected cell";
    table.selectRow(1);
    EXPECT_EQ(table.selectedRow(), 1);
    // Row -1 takes the row selection away, and selectedRow() reports the same -1 when no row is
    // selected.
    table.selectRow(-1);
    EXPECT_EQ(table.selectedRow(), -1);
    table.setReferenceColor(0, 0, Qt::red, "r");
    table.setMeasuredColor(0, 0, Qt::blue, "b");
    EXPECT_TRUE(table.cell(0, 0)->twoColors);
    // Does for the whole table what resetCellToSingleColor() does for one cell: the reference
    // colour is kept and replaces the measured one.
    table.resetToSingleColor();
    EXPECT_FALSE(table.cell(0, 0)->twoColors);
    EXPECT_EQ(table.cell(0, 0)->measured, QColor(Qt::red));
}

} // namespace

// Builds a one-row CGATS text in memory for each kind of data, so no file or display is needed.
// RGB values are written as whole numbers, CMYK and Lab with one decimal, even where the input has
// none.
TEST(ReferencePatchColorText, EachKindOfDataWritesItsOwnText)
{
    struct Case {
        const char* fields;
        const char* values;
        const char* text;
    };
    const Case cases[] = {
        {"RGB_R RGB_G RGB_B", "12 200 3", "RGB: (12,200,3)"},
        {"CMYK_C CMYK_M CMYK_Y CMYK_K", "10 0 5.5 100", "CMYK: (10.0,0.0,5.5,100.0)"},
        {"LAB_L LAB_A LAB_B", "50.2 -1.5 3", "Lab: (50.2,-1.5,3.0)"},
    };
    for (const Case& c : cases) {
        const std::string fields = std::string("SAMPLE_ID ") + c.fields;
        // The fields are separated by single spaces, so their number is the spaces plus one:
        // SAMPLE_ID and three RGB fields have 3 spaces and give 4. This keeps NUMBER_OF_FIELDS in
        // step with the format line.
        const int count = static_cast<int>(std::count(fields.begin(), fields.end(), ' ')) + 1;
        const std::string bytes = "CGATS.17\r\nNUMBER_OF_FIELDS " + std::to_string(count) +
                                  "\r\nBEGIN_DATA_FORMAT\r\n" + fields + "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS 1\r\n"
                                  "BEGIN_DATA\r\n1 " + c.values + "\r\nEND_DATA\r\n";
        ReferenceFile file;
        ASSERT_TRUE(file.loadCgatsFromMemory("ref.txt", bytes)) << c.fields;
        // front() on an empty list is undefined, so the test stops here if loading succeeded
        // without giving a row.
        ASSERT_FALSE(file.sets.empty());
        QString text;
        referencePatchColor(file, *file.sets.front(), &text);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.fields;
    }
}
