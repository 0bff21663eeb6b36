// The spot panel on a real X display (Xvfb): three spots with every value row, one of them the
// reference, drawn and saved as a picture; the clipboard read back by xclip.
#include "SpotPanelFixture.h"
#include "../DesktopStart.h"
#include "../../support/XClipboard.h"

#include "foundation/PromptService.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the spot panel in a real window and checks widget state, screenshots and clipboard text.
// SetUp prepares the job before the window is shown and the page entered, so the panel starts with
// those settings. The tests then add spots through the fixture's helpers or the add dialog and
// read the panel back. Screenshots are for looking at: the code checks that a picture was saved,
// not what it shows.
class SpotScreen : public SpotPanelFixture {
protected:
    void SetUp() override
    {
        SpotPanelFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // an X display.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        job->target->Display_Values = 127;
        job->target->Density = 0;
        // The formula is matched by its exact text: another letter case or a trailing space would
        // give code 0 instead of 4.
        job->setValue(QStringLiteral("deltaE"), QStringLiteral("delta E 2000"));
        job->setValue(QStringLiteral("deltaETolerance"), QStringLiteral("2.5"));
        showWindowOnScreen();
        wizard->enterPage();
        enter();
    }

    void savePicture(const QString& name)
    {
        // The system locale is part of the file name, so runs under different locales keep
        // separate pictures.
        const QString locale = QLocale::system().name();
        const QString path = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/spot/") + name + u'-' + locale + QStringLiteral(".png");
        // Lets Qt handle the events already queued, repaints among them, before the screen is
        // grabbed.
        QTest::qWait(0);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1366, 768);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }

    static std::unique_ptr<ZudiruvData> full(double L, double a, double b, const char* name, qint32 time, double peak)
    {
        auto record = spot(L, a, b, name, time);
        // XYZ here is a plain proportion of L, not a conversion from Lab: L = 52 gives 46.8, 49.4
        // and 36.4. The rows need values to show, not matching colorimetry.
        record->XYZ[0] = L * 0.9;
        record->XYZ[1] = L * 0.95;
        record->XYZ[2] = L * 0.7;
        record->Luv_u = a * 1.2;
        record->Luv_v = b * 1.1;
        record->LCh_C = std::hypot(a, b);
        // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder brings the hue into
        // 0 to 360. Magenta with a = 74 and b = -4 goes from about -3.1 to 356.9.
        record->LCh_h = std::fmod(std::atan2(b, a) * 180.0 / M_PI + 360.0, 360.0);
        record->Density_A[0] = 0.12;
        record->Density_A[1] = 1.05;
        record->Density_A[2] = 0.43;
        record->Density_Vis = 0.88;
        // A bell curve over a floor of 0.05: 0.85 at the peak index and about 0.34 six steps to
        // either side.
        for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            record->Spectrum[k] = 0.05 + 0.8 * std::exp(-std::pow((k - peak) / 6.0, 2));
        return record;
    }
};

TEST_F(SpotScreen, ThreeSpotsOneReferenceEveryValueRow)
{
    add(full(52.0, 74.0, -4.0, "Magenta", 1797249600, 35));
    add(full(56.0, -36.0, -50.0, "Cyan", 1797249660, 8), true);
    add(full(55.0, -37.5, -48.0, "Cyan proof", 1797253261, 9));
    ASSERT_EQ(panel->itemCount(), 3);
    EXPECT_EQ(panel->referencePatchIndex(), 1);
    EXPECT_TRUE(panel->itemAt(1)->styleSheet().contains(QStringLiteral("2px solid rgb(255,0,0)")));
    EXPECT_EQ(panel->diagram()->spectrumCount(), 2);
    EXPECT_FALSE(panel->ui.labelDeltaEValue->isHidden());
    EXPECT_EQ(panel->itemAt(0)->size(), QSize(320, 235));
    // The list scrolls to its end as it grows, so the new spot shows.
    QScrollBar* bar = panel->ui.scrollAreaPatches->verticalScrollBar();
    // The check for a maximum above 0 matters: before the list overflows, value and maximum could
    // both be 0 and the wait would end at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, 5000))
        << bar->value() << " of " << bar->maximum();
    savePicture(QStringLiteral("spot-panel-three-spots"));

    // The far spot selected: out of tolerance.
    panel->itemAt(0)->click();
    EXPECT_FALSE(panel->ui.labelToleranceValue->isHidden());
    savePicture(QStringLiteral("spot-panel-out-of-tolerance"));
}

// A colour typed in the desktop's number format, the interface in English as the program starts
// it, and the spot it gives with its XYZ and LCh rows.
TEST_F(SpotScreen, AColourTypedInTheUsersLocale)
{
    const ProgramLanguage english;
    // The desktop's own format, as the system gives it to the process.
    const QLocale locale = QLocale::system();
    // The answerer has to be in place before the click below, because it fills in and accepts the
    // dialog while that click is still being handled.
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Эталон_186"));
        // The number is written as this locale writes it, for example 45,5 in German and 45.5 in
        // English.
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_L"))->setText(locale.toString(45.5, 'f', 1));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_a"))->setText(locale.toString(60.25, 'f', 2));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_b"))->setText(locale.toString(-30.5, 'f', 1));
        dialog.move(500, 300);
        dialog.show();
        QTest::qWaitForWindowExposed(&dialog);
        savePicture(QStringLiteral("spot-add-colour-dialog"));
        return int(QDialog::Accepted);
    });
    panel->ui.pushButtonAddSpot->click();
    ASSERT_EQ(panel->spotList().size(), 1u);
    EXPECT_DOUBLE_EQ(panel->spotList()[0]->Lab_a, 60.25);
    // No XYZ was typed, so a positive Y shows that it was worked out from the Lab values.
    EXPECT_GT(panel->spotList()[0]->XYZ[1], 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->itemAt(0) && panel->itemAt(0)->isVisible(); }, 5000));
    QTest::qWaitForWindowExposed(panel->itemAt(0));
    savePicture(QStringLiteral("spot-panel-typed-colour"));
}

TEST_F(SpotScreen, TheClipboardHoldsOneLinePerSpotAndTheItemCopyNoLineEnd)
{
    // 52.04 is copied with one decimal, as 52.0. The expected text below is formatted by the same
    // locale calls, so the tie in -36.25 rounds alike on both sides.
    add(spot(52.04, 74.0, -4.0, "Magenta", 1797249600));
    add(spot(56.0, -36.25, -50.0, "Cyan ä", 1797249660));
    panel->ui.btnCopyClipboard->click();
    const QString text = tessora::test::clipboardThroughXclip();
    const QLocale locale;
    const QString expected = QStringLiteral("Magenta\t%1\t%2\t%3\t%4\nCyan ä\t%5\t%6\t%7\t%8\n")
        .arg(locale.toString(52.0, 'f', 1), locale.toString(74.0, 'f', 1), locale.toString(-4.0, 'f', 1),
             SpotTexts::measuringTime(1797249600), locale.toString(56.0, 'f', 1), locale.toString(-36.25, 'f', 1),
             locale.toString(-50.0, 'f', 1), SpotTexts::measuringTime(1797249660));
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // The line end after the second spot makes split return a third, empty part.
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[0].split(u'\t').size(), 5);
    EXPECT_EQ(lines[1].split(u'\t').size(), 5);

    panel->itemAt(1)->copy();
    EXPECT_EQ(tessora::test::clipboardThroughXclip().toStdString(), lines[1].toStdString());
}

} // namespace
