// The spot panel: delta E against the reference by the job's formula and tolerance, the curves of
// the diagram as spots are selected, made reference and deleted, default names and the add-spot
// dialog.
#include "SpotPanelFixture.h"
#include "../DesktopStart.h"

#include "ui_AddSpotColor.h"

#include <QDialog>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <array>
#include <cmath>
#include <vector>

#include <lcms2.h>

namespace {

using Lab = std::array<double, 3>;

// Thirty pairs over the whole gamut, the same every run.
std::vector<std::pair<Lab, Lab>> pairs()
{
    // The fixed seed makes the generator repeat its sequence, so a failing pair number names the
    // same colours in the next run.
    QRandomGenerator random(71);
    // L* falls in 0 to below 100, a* and b* in -100 to below 100. Braces evaluate their items from
    // left to right, which keeps the draws in a fixed order.
    auto any = [&] {
        return Lab{random.bounded(100.0), random.bounded(200.0) - 100.0, random.bounded(200.0) - 100.0};
    };
    std::vector<std::pair<Lab, Lab>> list;
    for (int i = 0; i < 25; ++i) {
        const Lab a = any();
        // The first 12 pairs are two unrelated colours. The other 13 lie close together: L* goes
        // up by less than 6, a* moves by at most 3 either way and b* goes down by less than 4.
        list.push_back({a, i < 12 ? any() : Lab{a[0] + random.bounded(6.0), a[1] + random.bounded(6.0) - 3, a[2] - random.bounded(4.0)}});
    }
    // Neutrals and hue edges, where the weightings turn.
    list.push_back({{50, 0, 0}, {53, 0, 0}});
    // Two near-neutrals with opposite hues, then a pair whose hue angle lies just above 0 and just
    // below 360 degrees, where a plain difference of angles would be nearly a full turn.
    list.push_back({{50, 0.1, -0.1}, {50, -0.1, 0.1}});
    list.push_back({{30, 40, 0.01}, {30, 40, -0.01}});
    list.push_back({{90, -5, 80}, {85, 5, 70}});
    list.push_back({{10, 20, -60}, {20, 0, -50}});
    return list;
}

TEST_F(SpotPanelFixture, DeltaEOfTheFiveCodesAgreesWithColormathSelectedSpotFirst)
{
    const auto list = pairs();
    QString input;
    // Seventeen significant digits carry a double through text unchanged, so both sides compute
    // from the same numbers. Each line holds the selected colour first, then the reference, the
    // same order as in the deltaE calls below.
    for (const auto& [selected, reference] : list)
        input += QStringLiteral("%1 %2 %3 %4 %5 %6\n").arg(selected[0], 0, 'g', 17).arg(selected[1], 0, 'g', 17)
                     .arg(selected[2], 0, 'g', 17).arg(reference[0], 0, 'g', 17).arg(reference[1], 0, 'g', 17)
                     .arg(reference[2], 0, 'g', 17);
    QProcess python;
    python.start(QStringLiteral(TESSORA_PYTHON), {QStringLiteral(SPOT_TEST_DIR "/delta_e_reference.py")});
    ASSERT_TRUE(python.waitForStarted(30000));
    python.write(input.toLatin1());
    // Closing the channel gives the script its end of input. A script that reads to the end would
    // otherwise keep waiting until the timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // One line per pair is required, because line i is matched with pair i by position alone.
    ASSERT_EQ(lines.size(), qsizetype(list.size()));

    int asymmetric = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const QStringList values = lines[qsizetype(i)].split(u' ');
        ASSERT_EQ(values.size(), 5);
        const auto& [selected, reference] = list[i];
        for (int code = 0; code < 5; ++code) {
            // colormath's CIE 1994 weights by the first colour's chroma; Little CMS by the
            // geometric mean of both (its own definition, which the panel uses): compared below.
            if (code == 3)
                continue;
            EXPECT_NEAR(GSpotBaseMeasurement::deltaE(code, selected.data(), reference.data()), values[code].toDouble(), 1e-3)
                << "pair " << i << " code " << code;
        }
        // CMC is asymmetric: the other order gives another value, which colormath gives too.
        const double swapped = GSpotBaseMeasurement::deltaE(1, reference.data(), selected.data());
        if (std::abs(swapped - values[1].toDouble()) > 1e-3)
            ++asymmetric;
    }
    // Shows that the comparison above depends on the order of the arguments. If few pairs changed
    // when swapped, a deltaE that took the reference first could still agree with the script.
    EXPECT_GT(asymmetric, 20);
}

TEST_F(SpotPanelFixture, DeltaE94IsLittleCmsDefinitionOfIt)
{
    // cmsCIE94DeltaE: SC = 1 + 0.048 sqrt(C1 C2), SH = 1 + 0.014 sqrt(C1 C2).
    for (const auto& [selected, reference] : pairs()) {
        const double C1 = std::hypot(selected[1], selected[2]), C2 = std::hypot(reference[1], reference[2]);
        const double dL = selected[0] - reference[0], dC = C1 - C2;
        const double dE2 = dL * dL + std::pow(selected[1] - reference[1], 2) + std::pow(selected[2] - reference[2], 2);
        // The hue part is what remains of the total after lightness and chroma. Rounding can push
        // it slightly below zero when the hues are equal, hence the floor at 0.
        const double dH2 = std::max(0.0, dE2 - dL * dL - dC * dC);
        const double c12 = std::sqrt(C1 * C2);
        const double sc = 1 + 0.048 * c12, sh = 1 + 0.014 * c12;
        // For {30, 40, 0.01} against {30, 40, -0.01} both chromas are about 40, so sh is 1.56.
        // With dL and dC at 0 and a hue difference of 0.02 the result is about 0.0128.
        const double expected = std::sqrt(dL * dL + dC * dC / (sc * sc) + dH2 / (sh * sh));
        EXPECT_NEAR(GSpotBaseMeasurement::deltaE(3, selected.data(), reference.data()), expected, 1e-6);
    }
}

// One row sets the job's tolerance and the selected lightness, and gives the two label texts
// expected and whether the warning is visible.
struct ToleranceCase {
    const char* tolerance; // null: no property
    double selectedL;      // against a reference of L* 50, a* b* 0 (CIE 1976: the difference in L*)
    const char* label;
    const char* deltaE;
    bool outOfTolerance;
};

class Tolerance : public SpotPanelFixture, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(Tolerance, TheLabelShowsOnlyAboveTheTolerance)
{
    // Set before enter(), since the label text is checked right after the page is entered. A null
    // leaves the property out altogether, which is a different case from the unreadable "abc";
    // both rows expect the default of 3.00.
    if (GetParam().tolerance)
        job->setValue(QStringLiteral("deltaETolerance"), QString::fromLatin1(GetParam().tolerance));
    enter();
    EXPECT_EQ(panel->ui.labelToleranceValue->text(), QString::fromUtf8(GetParam().label));
    add(spot(50, 0, 0), true);
    // The spot added last is the selected one, so the label compares it with the reference before
    // it: 53.01 against 50 reads 3.01.
    add(spot(GetParam().selectedL, 0, 0));
    EXPECT_EQ(panel->ui.labelDeltaEValue->text(), QString::fromLatin1(GetParam().deltaE));
    EXPECT_EQ(!panel->ui.labelToleranceValue->isHidden(), GetParam().outOfTolerance);
}

// A difference equal to the tolerance still passes: 53.0 gives 3.00 and no warning, 53.01 gives
// one. The 2.1 row guards against rounding, as 52.1 - 50 in doubles comes out a hair above 2.1 and
// must not count as outside.
INSTANTIATE_TEST_SUITE_P(Texts, Tolerance, ::testing::Values(
    ToleranceCase{nullptr, 53.0, "Out of tolerance (3.00)", "3.00", false},
    ToleranceCase{nullptr, 53.01, "Out of tolerance (3.00)", "3.01", true},
    ToleranceCase{"abc", 53.01, "Out of tolerance (3.00)", "3.01", true},
    ToleranceCase{"2.5", 52.5, "Out of tolerance (2.50)", "2.50", false},
    ToleranceCase{"2.5", 52.6, "Out of tolerance (2.50)", "2.60", true},
    ToleranceCase{"2.1", 52.1, "Out of tolerance (2.10)", "2.10", false}));

TEST_F(SpotPanelFixture, CmcTwoToOneOfTheSelectedSpotAndZeroForTheReferenceItself)
{
    // This text in the job has to select code 2. The expected value comes from deltaE itself, with
    // the selected spot first; the formula is checked against colormath in a test of its own.
    job->setValue(QStringLiteral("deltaE"), QStringLiteral("delta E CMC(2:1)"));
    enter();
    const Lab reference{60, 20, -10}, selected{55, 30, 0};
    PatchItem* first = add(spot(reference[0], reference[1], reference[2]), true);
    add(spot(selected[0], selected[1], selected[2]));
    EXPECT_EQ(panel->ui.labelDeltaEValue->text(),
              QString::number(GSpotBaseMeasurement::deltaE(2, selected.data(), reference.data()), 'f', 2));
    // Checking the reference's own item selects it, so the spot is compared with itself.
    first->setChecked(true);
    EXPECT_EQ(panel->ui.labelDeltaEValue->text(), QStringLiteral("0.00"));
}

TEST_F(SpotPanelFixture, DeletingASpotBeforeTheReferenceKeepsTheSameReference)
{
    enter();
    PatchItem* first = add(spot(40, 0, 0));
    add(spot(50, 0, 0), true);
    add(spot(60, 0, 0));
    ASSERT_EQ(panel->referencePatchIndex(), 1);
    // The record's address identifies the reference. Its index drops from 1 to 0 when the spot
    // before it goes, so the index alone couldn't show that it is still the same spot.
    const ZudiruvData* reference = panel->spotList()[1].get();
    // Attached after the setup, so signals sent while the spots were added don't count.
    QSignalSpy unset(panel, &GSpotBaseMeasurement::unsetDeltas);
    first->setChecked(true);
    emit first->deletePressed(first);
    EXPECT_EQ(unset.count(), 0);
    EXPECT_EQ(panel->referencePatchIndex(), 0);
    EXPECT_EQ(panel->spotList()[0].get(), reference);
    EXPECT_TRUE(panel->itemAt(0)->form().setReference->isChecked());
    EXPECT_FALSE(panel->ui.labelDeltaE->isHidden());
    // One curve for the selected spot and one for the reference, although the reference has moved
    // in the list.
    EXPECT_EQ(panel->diagram()->spectrumCount(), 2);
    EXPECT_EQ(panel->spotTarget()->Number_of_Patches, 2);
    EXPECT_TRUE(job->spotMeasurementsPending);
}

// The opposite of the case above: here the deltas are unset once, the index becomes -1 and the
// shared SpotReference is emptied too. The remaining spot ends up selected and keeps its curve.
TEST_F(SpotPanelFixture, DeletingTheReferenceHidesTheDeltaEAndTheRedCurve)
{
    enter();
    add(spot(40, 0, 0));
    PatchItem* reference = add(spot(50, 0, 0), true);
    ASSERT_EQ(panel->diagram()->spectrumCount(), 2);
    QSignalSpy unset(panel, &GSpotBaseMeasurement::unsetDeltas);
    emit reference->deletePressed(reference);
    EXPECT_EQ(unset.count(), 1);
    EXPECT_EQ(panel->referencePatchIndex(), -1);
    EXPECT_TRUE(panel->ui.labelDeltaE->isHidden());
    EXPECT_TRUE(panel->ui.labelDeltaEValue->isHidden());
    EXPECT_TRUE(panel->ui.labelToleranceValue->isHidden());
    EXPECT_EQ(panel->diagram()->spectrumCount(), 1);
    EXPECT_FALSE(SpotReference::isSet());
    EXPECT_TRUE(panel->itemAt(0)->isChecked());
}

TEST_F(SpotPanelFixture, DeletingTheLastSpotLeavesNoCurveAndTheNextGetsANewBlueOne)
{
    enter();
    PatchItem* only = add(spot(40, 0, 0));
    emit only->deletePressed(only);
    EXPECT_EQ(panel->itemCount(), 0);
    EXPECT_TRUE(panel->spotList().empty());
    EXPECT_EQ(panel->diagram()->spectrumCount(), 0);
    // With no spot left there is nothing pending to store, unlike a deletion that leaves others
    // behind.
    EXPECT_FALSE(job->spotMeasurementsPending);
    EXPECT_EQ(panel->spotTarget()->Number_of_Patches, 0);
    // A count of 1 after the diagram was empty shows that a new curve is made for the new spot,
    // not that a removed one is updated.
    add(spot(60, 0, 0));
    EXPECT_EQ(panel->diagram()->spectrumCount(), 1);
}

TEST_F(SpotPanelFixture, ASecondReferenceDrawsNoSecondRedCurve)
{
    enter();
    PatchItem* first = add(spot(40, 0, 0), true);
    PatchItem* second = add(spot(60, 10, 0));
    // The spy counts unsetDeltas, whatever its name suggests: moving the reference from one spot
    // to another emits it once.
    QSignalSpy set(panel, &GSpotBaseMeasurement::unsetDeltas);
    second->form().setReference->click();
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(panel->referencePatchIndex(), 1);
    EXPECT_EQ(panel->diagram()->spectrumCount(), 2);
    // The former reference lost its red border and its box with the new choice.
    EXPECT_FALSE(first->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
    EXPECT_TRUE(second->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
    // Selects the former reference, L* 40, against the new one at L* 60 and a* 10. The square root
    // of 20² + 10² is 22.36, so the label already uses the new reference.
    first->setChecked(true);
    EXPECT_FALSE(first->form().setReference->isChecked());
    EXPECT_EQ(panel->ui.labelDeltaEValue->text(), QStringLiteral("22.36"));
}

TEST_F(SpotPanelFixture, UnnamedSpotsTakeTheFirstFreeSampleName)
{
    enter();
    add(spot(40, 0, 0, "Sample_1"));
    add(spot(50, 0, 0, "Sample_3"));
    // Sample_1 and Sample_3 are taken, so the gap at 2 is filled before any higher number is used.
    PatchItem* unnamed = add(spot(60, 0, 0));
    EXPECT_EQ(unnamed->form().spotName->text(), QStringLiteral("Sample_2"));
    // The argument is where the search starts: from 1 the names 1 to 3 are now taken and 4 is
    // free, while from 5 the first try already succeeds and the free 4 is passed over.
    EXPECT_EQ(panel->nextFreeSampleName(1), QStringLiteral("Sample_4"));
    EXPECT_EQ(panel->nextFreeSampleName(5), QStringLiteral("Sample_5"));
}

// One row of typed texts with the desktop it applies to. When storedName is null the three stored
// numbers are not looked at.
struct DialogCase {
    const char* locale;
    const char *name, *L, *a, *b;
    const char* storedName; // null: refused, nothing added
    double storedL, storedA, storedB;
};

class AddSpotDialog : public SpotPanelFixture, public ::testing::WithParamInterface<DialogCase> {};

// Numbers are read in the desktop's number format, whatever language the interface shows, or in the
// C form; out of range they are clamped; a text that is no number is refused with a message and the
// dialog comes again with what was typed. Each row holds on the desktop it names.
TEST_P(AddSpotDialog, ReadsNumbersInTheUsersLocaleClampsAndRefusesOthers)
{
    enter();
    add(spot(40, 0, 0, "Sample_1"));
    QString prefilled;
    int shown = 0;
    QString shownAgainL;
    // Plays the user each time the dialog comes up. The second showing follows a refusal: it notes
    // the L* text still in the field and cancels, since accepting the same text again would only
    // bring another refusal.
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Spot Color"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditName"));
        if (++shown > 1) {
            shownAgainL = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_L"))->text();
            return int(QDialog::Rejected);
        }
        prefilled = name->text();
        name->setText(QString::fromUtf8(GetParam().name));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_L"))->setText(QString::fromUtf8(GetParam().L));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_a"))->setText(QString::fromUtf8(GetParam().a));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_b"))->setText(QString::fromUtf8(GetParam().b));
        return int(QDialog::Accepted);
    });
    // Leaving here is fine for the answerer, which refers to local variables: the click hasn't
    // happened yet and TearDown removes it.
    if (!onDesktop(GetParam().locale))
        GTEST_SKIP() << "a row of another desktop";
    const ProgramLanguage english;
    panel->ui.pushButtonAddSpot->click();
    EXPECT_EQ(prefilled, QStringLiteral("Sample_2"));
    if (!GetParam().storedName) {
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(shownAgainL, QString::fromUtf8(GetParam().L)) << "what was typed stays";
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("is not a number"))) << boxes[0].toStdString();
        // Just the spot added at the start: a refused entry followed by a cancel adds nothing.
        EXPECT_EQ(panel->spotList().size(), 1u);
        return;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(panel->spotList().size(), 2u);
    const ZudiruvData& added = *panel->spotList().back();
    EXPECT_EQ(SpotTexts::name(added), QString::fromUtf8(GetParam().storedName));
    EXPECT_DOUBLE_EQ(added.Lab_L, GetParam().storedL);
    EXPECT_DOUBLE_EQ(added.Lab_a, GetParam().storedA);
    EXPECT_DOUBLE_EQ(added.Lab_b, GetParam().storedB);
    EXPECT_EQ(added.Measured, 1);
    EXPECT_EQ(panel->spotTarget()->Number_of_Patches, 2);
    EXPECT_TRUE(job->spotMeasurementsPending);
    EXPECT_EQ(panel->itemCount(), 2);
}

// L* 150 is stored as 100, and a* and b* are held within -127 to 127, so 127.5 becomes 127. On the
// German desktop both "60,5" and the C form "1e1" are read. With a decimal point "45,5" is
// refused, not taken as 455. An emptied name falls back to Sample_2.
INSTANTIATE_TEST_SUITE_P(Inputs, AddSpotDialog, ::testing::Values(
    DialogCase{"any", "Red", "150", "-200", "x", nullptr, 0, 0, 0},
    DialogCase{"any", "Red", "150", "-200", "-300", "Red", 100, -127, -127},
    DialogCase{"any", "", "55.5", "12.25", "-3", "Sample_2", 55.5, 12.25, -3},
    DialogCase{"de_DE", "Blau", "60,5", "1e1", "127.5", "Blau", 60.5, 10, 127},
    DialogCase{"ru_RU", "Эталон_186", "60,5", "60,25", "-30,5", "Эталон_186", 60.5, 60.25, -30.5},
    DialogCase{"point", "Grey", "45,5", "0", "0", nullptr, 0, 0, 0}));

// A typed spot carries its Lab and what follows from it under the job's illuminant and observer:
// XYZ agrees with Little CMS's own conversion; nothing is made up for the spectrum.
TEST_F(SpotPanelFixture, AHandTypedSpotCarriesTheXyzOfItsLab)
{
    enter();
    // Set before the spot is typed, so that its XYZ is worked out for the same D50 white that the
    // Little CMS call below uses.
    job->target->Illuminant = 3; // D50
    job->target->Observer = 0;
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_L"))->setText(QStringLiteral("45.5"));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_a"))->setText(QStringLiteral("60.25"));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_b"))->setText(QStringLiteral("-30.5"));
        return int(QDialog::Accepted);
    });
    panel->ui.pushButtonAddSpot->click();
    ASSERT_EQ(panel->spotList().size(), 1u);
    const ZudiruvData& typed = *panel->spotList()[0];
    const cmsCIELab lab{45.5, 60.25, -30.5};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    // Little CMS puts Y of the white at 1, the record at 100, hence the factor. For L* 45.5, Y is
    // (61.5 / 116)³, about 0.149, so the record should hold about 14.9.
    EXPECT_NEAR(typed.XYZ[0], xyz.X * 100, 0.05);
    EXPECT_NEAR(typed.XYZ[1], xyz.Y * 100, 0.05);
    EXPECT_NEAR(typed.XYZ[2], xyz.Z * 100, 0.05);
    // Chroma is the distance from the neutral axis, here about 67.53.
    EXPECT_NEAR(typed.LCh_C, std::hypot(60.25, -30.5), 1e-9);
    for (double factor : typed.Spectrum)
        EXPECT_EQ(factor, 0.0);
}

// A name whose UTF-8 does not fit the record's field is shortened to whole characters, and the user
// is told what was stored: in the dialog and when a spot is renamed.
TEST_F(SpotPanelFixture, ANameTooLongForItsFieldIsShortenedWithAMessage)
{
    enter();
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEditName"))->setText(QStringLiteral("Эталонный_образец"));
        return int(QDialog::Accepted);
    });
    panel->ui.pushButtonAddSpot->click();
    ASSERT_EQ(panel->spotList().size(), 1u);
    // Cyrillic letters take two bytes in UTF-8. The nine letters and the underscore make 19 bytes
    // and fit; one more letter would make 21.
    EXPECT_EQ(SpotTexts::name(*panel->spotList()[0]), QStringLiteral("Эталонный_"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("\"Эталонный_\""))) << boxes[0].toStdString();

    boxes.clear();
    PatchItem* item = panel->itemAt(0);
    item->form().spotName->setText(QStringLiteral("Контрольная_1"));
    // setText() doesn't send editingFinished, so the signal is emitted by hand to have the panel
    // take the name over.
    emit item->form().spotName->editingFinished();
    // Nine letters make 18 bytes, and the tenth would bring it to 20, which no longer fits. The
    // cut falls before that letter and not in the middle of it.
    EXPECT_EQ(SpotTexts::name(*panel->spotList()[0]), QStringLiteral("Контрольн"));
    EXPECT_EQ(item->form().spotName->text(), QStringLiteral("Контрольн")) << "the field shows what is stored";
    EXPECT_EQ(boxes.size(), 1);

    boxes.clear();
    // Six letters and four ASCII characters make 16 bytes, so this name is stored whole and no
    // message appears.
    item->form().spotName->setText(QStringLiteral("Эталон_186"));
    emit item->form().spotName->editingFinished();
    EXPECT_EQ(SpotTexts::name(*panel->spotList()[0]), QStringLiteral("Эталон_186"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SpotPanelFixture, ACancelledDialogAddsNothing)
{
    enter();
    PromptService::setDialogAnswerer([](QDialog&) { return int(QDialog::Rejected); });
    panel->ui.pushButtonAddSpot->click();
    EXPECT_TRUE(panel->spotList().empty());
    EXPECT_EQ(panel->itemCount(), 0);
}

// Compares addresses after the page is left and entered again, so items tied to copies of the
// records, or in another order, would fail. Leaving also has to put the number of spots into the
// job's target.
TEST_F(SpotPanelFixture, EnteringAgainShowsTheSameSpotsWithoutReadingTheFile)
{
    enter();
    add(spot(40, 0, 0, "A"));
    add(spot(50, 0, 0, "B"));
    add(spot(60, 0, 0, "C"));
    panel->leaveStep();
    EXPECT_EQ(job->target->Number_of_Patches, 3);
    enter();
    ASSERT_EQ(panel->itemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->itemAt(i)->spotRecord(), panel->spotList()[std::size_t(i)].get());
    EXPECT_EQ(panel->itemAt(2)->form().spotName->text(), QStringLiteral("C"));
}

TEST_F(SpotPanelFixture, RenamingToAnEmptyTextStoresAnEmptyName)
{
    enter();
    PatchItem* item = add(spot(40, 0, 0, "Named"));
    // Cleared after the spot is added, so that the flag seen at the end can come only from the
    // renaming.
    job->spotMeasurementsPending = false;
    item->form().spotName->setText(QString());
    emit item->form().spotName->editingFinished();
    // An empty name is kept as typed here. The fallback to a free Sample name applies when a spot
    // is added, not when it is renamed.
    EXPECT_EQ(SpotTexts::name(*panel->spotList()[0]), QString());
    EXPECT_TRUE(job->spotMeasurementsPending);
}

} // namespace
