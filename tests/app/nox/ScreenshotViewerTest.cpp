// The screenshot viewer against the simulated unit's "\SYS" folder: what it lists, the import
// decoded from RGB 5-6-5 and kept as JPEG (read back by python3-pil), short files, names that
// would leave the folder; and the pictures of the explorer and the viewer under Xvfb.
#include "NoxExplorerFixture.h"
#include "../OnScreenFaults.h"

#include "nox/ImageWidget.h"
#include "nox/ScreenshotDecoder.h"
#include "nox/ScreenshotViewer.h"
#include "ui_ScreenshotViewer.h"

#include <QBuffer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Compares the three colour channels one by one and leaves alpha out. With the default tolerance
// of 0 the colours must match exactly; the tolerance is per channel, not a sum over the three.
bool near(QRgb pixel, int r, int g, int b, int tolerance = 0)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
           && std::abs(qBlue(pixel) - b) <= tolerance;
}

} // namespace

// Checks the decoder in two steps: single values through pixelOf, then a text with far too few
// values through decode.
TEST(ScreenshotDecoding, ValuesBecomeWidenedRgbAndMissingOnesBlack)
{
    struct Case {
        unsigned value;
        int r, g, b;
    };
    // The low bits of a widened channel stay 0, so full white is 31 * 8 = 248, 63 * 4 = 252 and
    // 248, not 255. 65536 + 31 has a bit beyond the sixteen; it is dropped and the value reads as
    // 31, plain blue.
    for (const Case c : {Case{65535, 248, 252, 248}, Case{63488, 248, 0, 0}, Case{2016, 0, 252, 0}, Case{31, 0, 0, 248},
                         Case{65536 + 31, 0, 0, 248}, Case{0, 0, 0, 0}})
        EXPECT_TRUE(near(ScreenshotDecoder::pixelOf(c.value), c.r, c.g, c.b)) << c.value;

    // Four words, parted by blanks and by a line end: both have to work as separators.
    QByteArray text("65535 junk 31\n2016");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    // Starts at -1, a count no decoding can give, so that the check below sees a number written by
    // decode.
    int found = -1;
    const QImage image = ScreenshotDecoder::decode(buffer, &found);
    EXPECT_EQ(found, 4) << "a word that is no number is a value, black; the rest is missing";
    // The picture has its full 320 x 240 = 76,800 pixels although four values were found; the
    // caller has to look at the count to tell a short file from a dark one.
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_TRUE(near(image.pixel(0, 0), 248, 252, 248));
    EXPECT_TRUE(near(image.pixel(1, 0), 0, 0, 0));
    EXPECT_TRUE(near(image.pixel(2, 0), 0, 0, 248));
    // The line end in the text starts no new picture row: 2016 came after it and still lands at x
    // = 3 of row 0.
    EXPECT_TRUE(near(image.pixel(3, 0), 0, 252, 0));
    EXPECT_TRUE(near(image.pixel(319, 239), 0, 0, 0));
}

class ScreenshotViewerTest : public NoxExplorerFixture {
protected:
    void SetUp() override
    {
        NoxExplorerFixture::SetUp();
        // A fatal failure in SetUp keeps googletest from running the test body, so no test starts
        // without the screenshots on the simulated unit.
        ASSERT_EQ(sim.Control("fsscreens"), "ok");
    }
    // Waits for both signs of the end: the viewer's flag and the thread itself. Either may come
    // first, and a test that looks at files or starts another import needs both.
    static bool importEnded(ScreenshotViewer& viewer)
    {
        return waitUntil([&] { return !viewer.busy && !viewer.importThread->isRunning(); }, 60000);
    }
    // Runs one import as a user does, by a click on the row and then the button. The ASSERTs in
    // here leave this helper and not the calling test, which goes on after a failure.
    void import(ScreenshotViewer& viewer, const QString& name)
    {
        QListWidgetItem* row = item(viewer.ui->listWidgetNox, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        viewer.onNoxItemClicked(row);
        viewer.onImport();
        // Checked directly after onImport, before events are processed again: the import goes on
        // in its thread, and the button must be off from the start so that no second import can be
        // begun.
        EXPECT_TRUE(viewer.busy);
        EXPECT_FALSE(viewer.ui->buttonImport->isEnabled());
        ASSERT_TRUE(importEnded(viewer));
        EXPECT_TRUE(viewer.ui->buttonImport->isEnabled());
        EXPECT_FALSE(viewer.ui->widgetProgress->isVisible());
    }
    // Gives the paths below the folder with their leading slash, such as "/SCREEN1.jpg",
    // subfolders included. Hidden files are not listed, as the filter does not ask for them.
    static QStringList filesUnder(const QString& folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(folder.size());
        // QDirIterator promises no order; sorted lists can be compared as a whole.
        found.sort();
        return found;
    }
};

TEST_F(ScreenshotViewerTest, ListsOnlyScreenshotFilesOfAHandheldUnit)
{
    // Two names that climb out of the folder, put on the unit as they stand. The second begins
    // like a real screenshot, so a look at the beginning of a name would let it through.
    ASSERT_EQ(sim.Control("fsrawname \\SYS ..\\evil"), "ok");
    ASSERT_EQ(sim.Control("fsrawname \\SYS SCREEN\\..\\..\\evil"), "ok");
    auto* viewer = new ScreenshotViewer(steps.get());
    EXPECT_EQ(ScreenshotViewer::live(), viewer);
    // No listing call comes before this: the constructor has already filled the list.
    EXPECT_EQ(names(viewer->ui->listWidgetNox), (QStringList{"SCREEN1.TXT", "SCREEN2.TXT"}));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_TRUE(QDir(ScreenshotViewer::localScreenshotFolder()).exists());

    // Without a connected unit the unit list stays empty, and nothing is said.
    connected = false;
    // The connection is looked at when the list is built, so the change shows only after a new
    // listing, which also has to remove the two earlier rows.
    viewer->listNoxScreenshots();
    EXPECT_EQ(viewer->ui->listWidgetNox->count(), 0);
    EXPECT_TRUE(prompts.isEmpty());

    // A new viewer replaces the live one.
    QPointer<ScreenshotViewer> first(viewer);
    auto* second = new ScreenshotViewer(steps.get());
    // A QPointer turns null when its object is destroyed. No events run in between, so the second
    // constructor itself deleted the first viewer; the plain pointer to it must not be used from
    // here on.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(ScreenshotViewer::live(), second);
}

TEST_F(ScreenshotViewerTest, ImportKeepsAJpegWithTheUnitsColoursAndDropsTheTextCopy)
{
    auto* viewer = new ScreenshotViewer(steps.get());
    import(*viewer, QStringLiteral("SCREEN1.TXT"));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    const QString folder = ScreenshotViewer::localScreenshotFolder();
    // The comparison covers the whole folder tree, so it proves the JPEG is there and the copied
    // text file is gone.
    EXPECT_EQ(filesUnder(folder), QStringList{"/SCREEN1.jpg"});
    EXPECT_EQ(names(viewer->ui->listWidgetLocal), QStringList{"SCREEN1.jpg"});
    ASSERT_NE(viewer->imageWidget->image(), nullptr);
    // No tolerance here, unlike for the file below, where JPEG compression may shift a channel by
    // a few steps.
    EXPECT_TRUE(near(viewer->imageWidget->image()->pixel(0, 0), 248, 252, 248));

    // Reads the file with a decoder outside Qt. The script prints the size and then four corner
    // pixels, five lines in all; the path goes in as an argument of its own, without a shell, so
    // it needs no quoting.
    QProcess pil;
    pil.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"), QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                                    "print(im.size[0], im.size[1])\n"
                                                    "for p in [(0, 0), (319, 0), (0, 239), (319, 239)]: print(*im.getpixel(p))"),
               folder + QStringLiteral("/SCREEN1.jpg")});
    ASSERT_TRUE(pil.waitForFinished(60000));
    const QStringList lines = QString::fromLatin1(pil.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // If python3 or its imaging module cannot run, standard output is empty and the count is 0;
    // the error text then tells why.
    ASSERT_EQ(lines.size(), 5) << pil.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("320 240"));
    // In the order of the script's points: top left white, top right red, bottom left green,
    // bottom right blue. Four different corners also show a mirrored picture or swapped channels.
    const int expected[4][3] = {{248, 252, 248}, {248, 0, 0}, {0, 252, 0}, {0, 0, 248}};
    for (int i = 0; i < 4; ++i) {
        const QStringList rgb = lines[i + 1].split(' ');
        ASSERT_EQ(rgb.size(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k].toInt(), expected[i][k], 8) << "corner " << i << " channel " << k;
    }

    // A click on the kept file shows it again; a file that is no image shows nothing.
    viewer->onLocalItemClicked(item(viewer->ui->listWidgetLocal, QStringLiteral("SCREEN1.jpg")));
    ASSERT_NE(viewer->imageWidget->image(), nullptr);
    EXPECT_FALSE(viewer->imageWidget->image()->isNull());
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/notes.txt"), "no picture"));
    // The file was written past the viewer, so the list has to be read again before the row can be
    // clicked.
    viewer->listLocalScreenshots();
    viewer->onLocalItemClicked(item(viewer->ui->listWidgetLocal, QStringLiteral("notes.txt")));
    // Either no image or a null QImage counts as nothing shown; the earlier picture must not stay.
    EXPECT_TRUE(!viewer->imageWidget->image() || viewer->imageWidget->image()->isNull());
}

TEST_F(ScreenshotViewerTest, AShortFileIsRefusedWithAWarningAndAFailedCopyChangesNothing)
{
    auto* viewer = new ScreenshotViewer(steps.get());
    import(*viewer, QStringLiteral("SCREEN1.TXT"));
    ASSERT_NE(viewer->imageWidget->image(), nullptr);
    // A copy of the QImage, not the widget's pointer, so it keeps the first picture even if the
    // widget takes another.
    const QImage shown = *viewer->imageWidget->image();
    // Cleared so that the count below covers the short file's import alone.
    prompts.clear();

    // 100 values of 76,800: a cut transfer, not a dark screen.
    import(*viewer, QStringLiteral("SCREEN2.TXT"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("SCREEN2.TXT") && prompts[0].contains("100 of 76800")) << prompts[0].toStdString();
    EXPECT_EQ(viewer->imageWidget->image()->pixel(0, 0), shown.pixel(0, 0)) << "the picture shown stays";
    // The short file leaves neither a JPEG nor its text copy behind.
    EXPECT_EQ(filesUnder(ScreenshotViewer::localScreenshotFolder()), QStringList{"/SCREEN1.jpg"});

    // SCREEN1.jpg exists from the first import, so this also shows that a refused transfer does
    // not remove or replace an earlier good picture. The helper still demands that the viewer
    // becomes ready again.
    ASSERT_EQ(sim.Control("inject blockrefuse"), "ok");
    import(*viewer, QStringLiteral("SCREEN1.TXT"));
    EXPECT_EQ(viewer->imageWidget->image()->pixel(0, 0), shown.pixel(0, 0));
    EXPECT_EQ(filesUnder(ScreenshotViewer::localScreenshotFolder()), QStringList{"/SCREEN1.jpg"});
}

TEST_F(ScreenshotViewerTest, AListedNameLeavingTheFolderWritesNothing)
{
    const QString data = Utils::GetDataFolder();
    // Taken before the viewer exists, so files its construction might write would be noticed as
    // well.
    const QStringList before = filesUnder(data);
    auto* viewer = new ScreenshotViewer(steps.get());
    // The name as a click would give it, had the list shown it.
    ASSERT_EQ(sim.Control("fsputhex \\evil 3132"), "ok");
    // Set directly, as the list leaves such a name out. The file it leads to exists on the unit,
    // so the import must stop because of the name and not because nothing is found.
    viewer->selectedNoxName = QStringLiteral("..\\evil");
    viewer->onImport();
    ASSERT_TRUE(importEnded(*viewer));
    // Only the refusal is written, to the error log.
    EXPECT_EQ(filesUnder(data).filter(QRegularExpression(QStringLiteral("^(?!/Log/)"))), before);
    EXPECT_TRUE(errorLog().contains("not a plain name: ..\\evil"));
    EXPECT_EQ(viewer->imageWidget->image(), nullptr);
}

class UnitPageScreens : public NoxExplorerFixture {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp before the base set-up, so a run without the variable
        // prepares no simulated unit and does not enter the test body.
        if (qgetenv("TESSORA_SCREENSHOT_DIR").isEmpty())
            GTEST_SKIP() << "pictures are taken under Xvfb only";
        NoxExplorerFixture::SetUp();
    }
    void save(QWidget* widget, const QString& name)
    {
        // Lets the event loop run for a moment so that pending layout and paint events are done
        // before the grab.
        QTest::qWait(50);
        const QString path = QString::fromLocal8Bit(qgetenv("TESSORA_SCREENSHOT_DIR")) + '/' + name;
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }
};

TEST_F(UnitPageScreens, TheExplorerInBothModesAndTheViewerWithAPicture)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    ASSERT_EQ(sim.Control("fsscreens"), "ok");
    QDir(local.path()).mkpath(QStringLiteral("Jobs"));
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/notes.txt"), "n"));
    // A fixed size keeps the pictures comparable from run to run.
    steps->resize(1366, 768);
    auto* explorer = new NoxExplorer(steps.get());
    // The folder is set with its closing slash, and the list is then rebuilt by hand because
    // setting the member does not do it.
    explorer->localFolder = local.path() + QLatin1Char('/');
    explorer->BuildLocalList();
    steps->setCurrentWidget(explorer);
    steps->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(steps.get()));
    save(steps.get(), QStringLiteral("nox-explorer.png"));
    // The icon-only create-folder and delete buttons are named for a screen reader, and apart.
    const QStringList unnamed = onscreen::unnamedControls(steps.get());
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    EXPECT_NE(onscreen::accessibleName(explorer->ui->buttonCreateDir), onscreen::accessibleName(explorer->ui->buttonDelete));
    explorer->ui->checkBoxAdvanced->setChecked(true);
    enter(*explorer, QStringLiteral("NOX"));
    // No transfer runs here: the bar is shown and set to 40 by hand for the picture, and hidden
    // again afterwards.
    explorer->ui->widgetProgressBar->show();
    explorer->onProgressSet(40, QStringLiteral("JOB1.xml"));
    save(steps.get(), QStringLiteral("nox-explorer-advanced.png"));
    explorer->ui->widgetProgressBar->hide();

    auto* viewer = new ScreenshotViewer(steps.get());
    steps->setCurrentWidget(viewer);
    QListWidgetItem* row = item(viewer->ui->listWidgetNox, QStringLiteral("SCREEN1.TXT"));
    ASSERT_NE(row, nullptr);
    viewer->onNoxItemClicked(row);
    viewer->onImport();
    ASSERT_TRUE(waitUntil([&] { return !viewer->busy; }, 60000));
    save(steps.get(), QStringLiteral("nox-screenshot-viewer.png"));
}
