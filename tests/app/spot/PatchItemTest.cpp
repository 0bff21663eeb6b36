// One spot item: its value rows and size by the job's Display_Values, its density fields by the
// density standard, its colours, and the reference box.
#include "SpotPanelFixture.h"

#include "spot/SpotValueRows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>

namespace {

// The texts of each value row: the label, then the three fields.
QList<QStringList> rowsOf(PatchItem& item)
{
    QList<QStringList> rows;
    QLayout* list = item.form().displayValuesList;
    // Starts at index 2, so the first two entries of the layout are left out. Another fixed entry
    // placed ahead of the value rows would turn up here as a row.
    for (int i = 2; i < list->count(); ++i) {
        QStringList row;
        // From index 2 on, an entry has to be a layout itself; for a plain widget layout() is null
        // and the next line would fail.
        QLayout* line = list->itemAt(i)->layout();
        for (int k = 0; k < line->count(); ++k) {
            // For a spacer widget() is null, and qobject_cast passes null through, so such an
            // entry adds no text and the row holds just labels and fields.
            QWidget* w = line->itemAt(k)->widget();
            if (auto* label = qobject_cast<QLabel*>(w))
                row << label->text();
            else if (auto* field = qobject_cast<QLineEdit*>(w))
                row << field->text();
        }
        rows << row;
    }
    return rows;
}

// Gives the values distinct numbers, so a row that reads the wrong place in the record shows a
// wrong text and not a chance match.
ZudiruvData measured()
{
    ZudiruvData record{};
    for (int i = 0; i < 13; ++i)
        record.d[i] = 10.0 + i; // X 10, Y 11, Z 12, L 16, u 17, v 18, a 19, b 20, C 21, h 22
    // The first digit tells the density standards apart: 0.101 is expected for standard 0, 0.201
    // for 1, up to 0.501 for 4. The other entries stay 0 from the initialisation and appear as
    // "0.000".
    record.Density_A[0] = 0.101;
    record.Density_M[0] = 0.201;
    record.Density_T[0] = 0.301;
    record.Density_E[0] = 0.401;
    record.Density_I[0] = 0.501;
    record.Density_Vis = 1.234;
    // The spectrum has to differ from zero, since a record with a zero spectrum shows empty
    // density fields.
    for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
        record.Spectrum[k] = 0.2 + 0.01 * k;
    return record;
}

// One parameter set: the display bits and density standard that go in, the item height and row
// texts that must come out.
struct RowsCase {
    int displayValues;
    int densityStandard;
    int height;
    QList<QStringList> rows;
};

class ValueRows : public SpotPanelFixture, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(ValueRows, FollowTheBitsAndTheDensityStandard)
{
    ZudiruvData record = measured();
    // The record is declared before the item, which is given its address, so it is destroyed after
    // it.
    PatchItem item(&record);
    item.initDisplay(GetParam().displayValues, GetParam().densityStandard, false);
    EXPECT_EQ(item.size(), QSize(320, GetParam().height));
    EXPECT_EQ(rowsOf(item), GetParam().rows);
}

// A colour typed in by hand has no spectrum, hence no densities: their fields stay empty.
TEST_F(SpotPanelFixture, AColourWithoutASpectrumShowsNoDensities)
{
    ZudiruvData record = measured();
    // The densities set by measured() stay in the record. Empty fields therefore show that the
    // missing spectrum decides, not missing density numbers.
    std::fill(std::begin(record.Spectrum), std::end(record.Spectrum), 0.0);
    PatchItem item(&record);
    // Bit 1 asks for LAB, 16 for Density RGB, 32 for Visual Density and 64 for Density CMYK. The
    // LAB row keeps its numbers, as it needs no spectrum.
    item.initDisplay(1 | 16 | 32 | 64, 1, false);
    EXPECT_EQ(rowsOf(item), (QList<QStringList>{{"LAB: ", "16.0", "19.0", "20.0"}, {"Density RGB: ", "", "", ""},
                                                 {"Visual Density: ", "", "", ""}, {"Density CMYK: ", "", "", ""}}));
}

// These are d[6], d[9] and d[10] of measured(): 10 + 6, 10 + 9 and 10 + 10.
const QStringList kLab{"LAB: ", "16.0", "19.0", "20.0"};

// The height is 60 plus 25 for each row: 17 is 16 + 1, two rows, so 60 + 2 * 25 = 110, and 127
// gives seven rows and 235. Standard 7 leaves the density fields empty but keeps their rows, and
// bit 128 adds no row.
INSTANTIATE_TEST_SUITE_P(Bits, ValueRows, ::testing::Values(
    RowsCase{0, 0, 60, {}},
    RowsCase{127, 1, 235, {kLab, {"XYZ: ", "10.0", "11.0", "12.0"}, {"Luv: ", "16.0", "17.0", "18.0"},
                             {"LCH(ab): ", "16.0", "21.0", "22.0"}, {"Density RGB: ", "0.201", "0.000", "0.000"},
                             {"Visual Density: ", "1.234", "", ""}, {"Density CMYK: ", "0.201", "0.000", "0.000"}}},
    RowsCase{17, 0, 110, {kLab, {"Density RGB: ", "0.101", "0.000", "0.000"}}},
    RowsCase{16, 2, 85, {{"Density RGB: ", "0.301", "0.000", "0.000"}}},
    RowsCase{64, 3, 85, {{"Density CMYK: ", "0.401", "0.000", "0.000"}}},
    RowsCase{64, 4, 85, {{"Density CMYK: ", "0.501", "0.000", "0.000"}}},
    RowsCase{80, 7, 110, {{"Density RGB: ", "", "", ""}, {"Density CMYK: ", "", "", ""}}},
    RowsCase{128 | 1, 0, 85, {kLab}}));

TEST_F(SpotPanelFixture, ValueRowNumbersAreWrittenInTheCLocale)
{
    // German writes a decimal comma, so a field formatted with the default locale would read
    // "16,0".
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    ZudiruvData record = measured();
    PatchItem item(&record);
    item.initDisplay(1, 0, false);
    // The default locale holds for the whole process, so it is set back for later tests. The
    // fields were filled by initDisplay() and keep their texts.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(rowsOf(item), QList<QStringList>{kLab});
}

TEST_F(SpotPanelFixture, TheItemShowsItsColourNameAndTimeAndCopiesFiveFieldsWithoutLineEnd)
{
    auto record = spot(50.0, 0.0, 0.0, "Grey", 1797249600);
    PatchItem item(record.get());
    item.initDisplay(0, 0, false);
    EXPECT_EQ(item.form().spotName->text(), QStringLiteral("Grey"));
    EXPECT_EQ(item.form().lblMeasureTime->text(), SpotTexts::measuringTime(1797249600));
    const QString grey = PatchItem::colourText(item.lab());
    // L 50 without colour comes to about 118.9 in sRGB, so both the rounded 119 and the cut-off
    // 118 are accepted.
    EXPECT_TRUE(grey.startsWith(QStringLiteral("rgb(119, 119, 119)")) || grey.startsWith(QStringLiteral("rgb(118, 118, 118)")))
        << grey.toStdString();
    EXPECT_TRUE(item.form().colorLabel->styleSheet().endsWith(grey));

    item.copy();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text, QStringLiteral("Grey\t50.0\t0.0\t0.0\t") + SpotTexts::measuringTime(1797249600));
    // Four tabs make five fields. This also catches a tab inside the time text, which the
    // comparison above would let pass because both sides contain it.
    EXPECT_EQ(text.split(u'\t').size(), 5);
}

TEST_F(SpotPanelFixture, ClearingTheReferenceBoxOfAnUncheckedItemHidesItsControls)
{
    auto one = spot(50, 0, 0), two = spot(60, 5, 5);
    PatchItem* reference = add(std::move(one));
    PatchItem* other = add(std::move(two));
    reference->form().setReference->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called by hand after the box has
    // changed.
    reference->deltaClicked();
    ASSERT_TRUE(SpotReference::isSet());
    // Checking the other item unchecks the reference item, which is the state this test needs: a
    // reference that is not selected.
    other->setChecked(true);
    ASSERT_FALSE(reference->isChecked());

    // The spy starts after the reference was set, so it counts just the signal from clearing it.
    QSignalSpy unset(reference, &PatchItem::deltaUnset);
    reference->form().setReference->setChecked(false);
    reference->deltaClicked();
    EXPECT_EQ(unset.count(), 1);
    EXPECT_TRUE(reference->form().setReference->isHidden());
    EXPECT_TRUE(reference->form().deleteBtn->isHidden());
    EXPECT_EQ(SpotReference::spotReferenceLab, SpotReference::None);
}

TEST_F(SpotPanelFixture, SelectingKeepsTheBoxOnlyOfASpotWithTheReferenceValues)
{
    PatchItem* reference = add(spot(50, 0, 0));
    PatchItem* twin = add(spot(50, 0, 0));
    PatchItem* other = add(spot(70, 0, 0));
    reference->form().setReference->click();
    ASSERT_TRUE(reference->form().setReference->isChecked());
    // setChecked() ticks the boxes without a click, so the first spot stays the reference while
    // three boxes are ticked.
    twin->form().setReference->setChecked(true);
    other->form().setReference->setChecked(true);
    // The twin is a different item with the same values, 50/0/0. It keeps its tick, so the values
    // are compared and not the item; the spot with L 70 loses its tick when selected.
    twin->setChecked(true);
    EXPECT_TRUE(twin->form().setReference->isChecked());
    other->setChecked(true);
    EXPECT_FALSE(other->form().setReference->isChecked());
}

} // namespace
