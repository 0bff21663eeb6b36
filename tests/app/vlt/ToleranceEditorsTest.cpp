// The eleven tolerance-set editors: which thresholds each shows and reads back, the decimals, the
// change signal, numbers in the user's locale and texts that are no number.
#include "../DesktopStart.h"
#include "../TestHome.h"

#include "vlt/ToleranceEditors.h"
#include "vlt/ToleranceSetWidget.h"

#include "vltcore/CriterionRules.h"
#include "vltcore/ToleranceRecord.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>
#include <string>

namespace {

using Names = std::set<std::string>;

const Names Quenvari{"averageTotalError", "maximumTotalError", "primaryColorsTotalError", "grayBalanceError", "paperWhiteTotalError"};
// Without the maximum and the gray balance, but with deviationBest90Error, which the set above
// lacks.
const Names PsdRel{"averageTotalError", "primaryColorsTotalError", "deviationBest90Error", "paperWhiteTotalError"};
// Paper white is limited here by three separate thresholds, one each for L, a and b, so
// paperWhiteTotalError is not among them.
const Names Ide{"averageTotalError", "maximumTotalError", "primaryColorsTotalError", "grayBalanceError", "paperWhiteTotalLError",
    "paperWhiteTotalaError", "paperWhiteTotalbError", "grayBalanceIDEASpecialError"};
const Names G7Targeted{"averageWDeltaLstarError", "maximumWDeltaLstarError", "averageWDeltaChError", "maximumWDeltaChError",
    "paperWhiteTotalError", "primaryColorsTotalError", "secondaryColorsTotalError", "blackColorTotalError"};

Names with(Names names, const Names& more)
{
    // The first set is taken by value, so the shared constants stay as they are; a name found in
    // both sets counts once.
    names.insert(more.begin(), more.end());
    return names;
}

// Collects the threshold names that begin with the prefix from vltcore::ThresholdKeys, so a key
// added there with such a prefix is expected of the editors at once. A name shorter than the
// prefix does not match.
Names prefixed(const std::string& prefix)
{
    Names names;
    for (const auto& key : vltcore::ThresholdKeys)
        if (key.name.substr(0, prefix.size()) == prefix)
            names.insert(std::string(key.name));
    return names;
}

// What one editor must show. The tests take decimals == 2 as two places and treat any other value
// as one place.
struct Expected {
    const char* type;
    Names fields;
    int decimals;
};

std::vector<Expected> expectations()
{
    // FOGRA_PSD has the fields of QUENVARI_VLT but one decimal less. The Proof and Press types
    // differ in a single field: only Proof sets maximumTotalError.
    return {
        {"QUENVARI_VLT", Quenvari, 2},
        {"FOGRA_PSD", Quenvari, 1},
        {"FOGRA_PSD_REL", PsdRel, 1},
        {"IDEAllianceCW_2013", Ide, 2},
        {"IDEAllianceDCS_2009", Ide, 2},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof", with(G7Targeted, {"averageTotalError", "deviationBest90Error", "maximumTotalError"}), 1},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press", with(G7Targeted, {"averageTotalError", "deviationBest90Error"}), 1},
        {"IDEAllianceG7MasterPassFail-Targeted", G7Targeted, 1},
        {"FOGRA_PSD_2022", with(with(prefixed("cp_"), prefixed("vp_")), with(prefixed("ma_"), prefixed("mr_"))), 1},
        {"FOGRA_PSD_2022_Side-by-Side", prefixed("ma_"), 1},
        {"FOGRA_PSD_2022_mediarelative", prefixed("mr_"), 1},
    };
}

// Every threshold a different value that fits the mask: 1.25, 2.25, ...
ToleranceSettings distinct()
{
    // Because no two thresholds are equal, a field wired to the wrong key shows up as a wrong
    // number. The fraction .25 is exact in a float, so adding 1.0 each time brings in no rounding
    // of its own.
    ToleranceSettings record;
    float value = 1.25f;
    for (const auto& key : vltcore::ThresholdKeys) {
        record.*key.field = value;
        value += 1.0f;
    }
    return record;
}

// Builds the editor of the type through its table row, or returns null for a type without a row.
// It is made without a parent, so the returned pointer is its only owner.
std::unique_ptr<ToleranceSetWidget> editorOf(const QString& type)
{
    for (const ToleranceEditorRow& row : toleranceEditorRows())
        if (row.reportType == type)
            return std::unique_ptr<ToleranceSetWidget>(row.make(nullptr));
    return nullptr;
}

} // namespace

class ToleranceEditorsTest : public TestHome {};

TEST_F(ToleranceEditorsTest, TheTableFollowsTheListOfReportTypes)
{
    const auto& rows = toleranceEditorRows();
    // Asserted before the loop, since the loop indexes both lists with the same i.
    ASSERT_EQ(rows.size(), vltcore::ReportTypeNames.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].reportType.toStdString(), vltcore::ReportTypeNames[i]);
}

TEST_F(ToleranceEditorsTest, EachEditorShowsAndReadsExactlyItsOwnThresholds)
{
    for (const Expected& e : expectations()) {
        SCOPED_TRACE(e.type);
        auto editor = editorOf(QString::fromLatin1(e.type));
        ASSERT_TRUE(editor);
        const ToleranceSettings shown = distinct();
        editor->showSettings(shown);
        // 77 marks a threshold the editor left alone. The shown values end in .25, or in .3 after
        // rounding, so none of them can read back as 77.0.
        ToleranceSettings read(77.0f);
        // The formula and the report types are no thresholds; they are preset here to prove that
        // reading the editor leaves them as they were.
        read.colorDistanceFormula = 2;
        read.reportTypes = {"kept"};
        QString refusal;
        EXPECT_TRUE(editor->readSettings(read, refusal)) << refusal.toStdString();
        Names changed;
        for (const auto& key : vltcore::ThresholdKeys) {
            if (read.*key.field != 77.0f) {
                changed.insert(std::string(key.name));
                // x.25 shows as x.3 with one decimal and reads back so.
                EXPECT_FLOAT_EQ(read.*key.field, e.decimals == 2 ? shown.*key.field : shown.*key.field + 0.05f) << key.name;
            }
        }
        // Compares whole sets, so both a missing field and one written in excess fail.
        EXPECT_EQ(changed, e.fields);
        EXPECT_EQ(read.colorDistanceFormula, 2);
        EXPECT_EQ(read.reportTypes, std::set<std::string>{"kept"});
    }
}

TEST_F(ToleranceEditorsTest, ShowingTheSameRecordTwiceSignalsOnlyTheFirstTime)
{
    for (const Expected& e : expectations()) {
        SCOPED_TRACE(e.type);
        auto editor = editorOf(QString::fromLatin1(e.type));
        QSignalSpy spy(editor.get(), &ToleranceSetWidget::unsavedChanges);
        editor->showSettings(distinct());
        // At least one signal for each threshold of the type; more are allowed, as the exact
        // number is not part of the rule.
        EXPECT_GE(spy.count(), int(e.fields.size()));
        spy.clear();
        editor->showSettings(distinct());
        EXPECT_EQ(spy.count(), 0);
        // A typed change signals.
        editor->findChildren<QLineEdit*>().first()->setText(QStringLiteral("3.5"));
        // The text is set in one go, hence one signal. The fields show x.25 or x.3, so 3.5 is a
        // real change whichever field comes first.
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(ToleranceEditorsTest, DecimalsLargeValuesAndTextsThatAreNoNumber)
{
    for (const Expected& e : expectations()) {
        SCOPED_TRACE(e.type);
        auto editor = editorOf(QString::fromLatin1(e.type));
        ToleranceSettings record;
        // 2.27 tells the decimals apart: two places keep 2.27, one place gives 2.3. The two
        // thresholds of 1000 below check that a large value comes back whole in the editors that
        // have them.
        for (const auto& key : vltcore::ThresholdKeys)
            record.*key.field = 2.27f;
        record.averageTotalError = 1000.0f;
        record.mr_blackpoint = 1000.0f;
        editor->showSettings(record);
        ToleranceSettings read = record;
        QString refusal;
        ASSERT_TRUE(editor->readSettings(read, refusal)) << refusal.toStdString();
        for (const auto& key : vltcore::ThresholdKeys) {
            // Thresholds the editor does not hold keep the value copied from record, which says
            // nothing about its decimals.
            if (!e.fields.count(std::string(key.name)))
                continue;
            const float expected = record.*key.field == 1000.0f ? 1000.0f : e.decimals == 2 ? 2.27f : 2.3f;
            EXPECT_FLOAT_EQ(read.*key.field, expected) << key.name;
        }
        // An emptied field is no number: refused, naming the field, and the record stays whole.
        const ToleranceSettings before = read;
        // Takes the first field that shows a text, since deleting from an empty one would change
        // nothing.
        QLineEdit* emptied = nullptr;
        for (QLineEdit* field : editor->findChildren<QLineEdit*>())
            if (!emptied && !field->text().isEmpty())
                emptied = field;
        ASSERT_NE(emptied, nullptr);
        emptied->selectAll();
        QTest::keyClick(emptied, Qt::Key_Delete);
        EXPECT_FALSE(editor->readSettings(read, refusal));
        EXPECT_TRUE(refusal.contains(QStringLiteral("is not a number"))) << refusal.toStdString();
        for (const auto& key : vltcore::ThresholdKeys)
            EXPECT_EQ(read.*key.field, before.*key.field) << key.name;
    }
}

// Numbers in the desktop's number format, whatever language the interface shows: shown with its
// decimal separator, read in its form or the C form; "3,5" is never read as 35.
TEST_F(ToleranceEditorsTest, NumbersFollowTheUsersLocale)
{
    const ProgramLanguage english;
    // Decides all expectations below: on the two comma desktops 6 shows as "6,00" and "3,5" reads
    // as 3.5; otherwise it shows as "6.00" and "3,5" is refused.
    const bool comma = onDesktop("de_DE") || onDesktop("ru_RU");
    {
        auto editor = editorOf(QStringLiteral("QUENVARI_VLT"));
        ToleranceSettings record(6.0f);
        record.maximumTotalError = 3.7f;
        editor->showSettings(record);
        auto* average = editor->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"));
        auto* maximum = editor->findChild<QLineEdit*>(QStringLiteral("lineMaximumTotal"));
        EXPECT_EQ(average->text(), comma ? QStringLiteral("6,00") : QStringLiteral("6.00"));
        EXPECT_EQ(maximum->text(), comma ? QStringLiteral("3,70") : QStringLiteral("3.70"));
        // An input mask would drop or reshape characters that do not fit it, so the texts below
        // would not reach the reading as typed.
        EXPECT_TRUE(average->inputMask().isEmpty());
        // Blanks around a number are accepted. A negative number and "inf" are refused, although
        // both could be parsed as numbers. The value of a refused text is not used.
        const struct {
            const char* typed;
            bool read;
            float value;
        } cases[] = {{"3,5", comma, 3.5f}, {"3.5", true, 3.5f}, {" 4 ", true, 4.0f}, {"12.25", true, 12.25f},
                     {"3,5x", false, 0.0f}, {"abc", false, 0.0f}, {"-0.5", false, 0.0f}, {"inf", false, 0.0f}};
        for (const auto& c : cases) {
            average->setText(QString::fromLatin1(c.typed));
            ToleranceSettings read(9.0f);
            QString refusal;
            EXPECT_EQ(editor->readSettings(read, refusal), c.read) << c.typed;
            // A refused text must leave the preset 9.0 in the record.
            EXPECT_FLOAT_EQ(read.averageTotalError, c.read ? c.value : 9.0f) << c.typed;
            if (!c.read) {
                EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.typed))) << refusal.toStdString();
            }
        }
    }
}

// The report's rule of which limits a type's sets hold (a criterion whose limit the editor does not
// set is not checked) knows the same fields as the editors of the types without a checker.
TEST_F(ToleranceEditorsTest, TheReportKnowsWhichLimitsEachEditorSets)
{
    for (const Expected& e : expectations()) {
        const std::string_view type = e.type;
        if (type != "QUENVARI_VLT" && type != "FOGRA_PSD" && type != "FOGRA_PSD_REL" && type != "IDEAllianceCW_2013"
            && type != "IDEAllianceDCS_2009")
            continue;
        // Goes through all keys, not just the expected ones, so the rule must also answer false
        // for each threshold the editor lacks.
        for (const auto& key : vltcore::ThresholdKeys)
            EXPECT_EQ(vltcore::editorSetsThreshold(type, key.field), e.fields.count(std::string(key.name)) == 1)
                << e.type << " " << key.name;
    }
    // For a type name outside the table above the limit counts as set, even this one, which the
    // editor of QUENVARI_VLT does not have.
    EXPECT_TRUE(vltcore::editorSetsThreshold("House standard", &vltcore::ToleranceRecord::deviationBest90Error));
}

TEST_F(ToleranceEditorsTest, LabelsAndGroupsByReportType)
{
    // Lists the titles of the groups not hidden within the editor. The editor itself is not shown,
    // so isVisible() would be false for each box; isVisibleTo() asks what would appear if it were.
    // Sorting makes the result independent of the order of the children.
    auto visibleGroups = [](ToleranceSetWidget* editor) {
        QStringList titles;
        for (QGroupBox* box : editor->findChildren<QGroupBox*>())
            if (box->isVisibleTo(editor))
                titles << box->title();
        titles.sort();
        return titles.join(QLatin1Char('|'));
    };
    // The titles must stand here in sorted order, joined by '|', to match what visibleGroups
    // returns.
    const struct {
        const char* type;
        const char* groups;
    } cases[] = {
        {"FOGRA_PSD_2022", "Contract proof|Media relative|Side by side (absolute)|Validation print"},
        {"FOGRA_PSD_2022_Side-by-Side", "Side by side (absolute)"},
        {"FOGRA_PSD_2022_mediarelative", "Media relative"},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof", "Colorspace|Grayscale|Targeted"},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press", "Colorspace|Grayscale|Targeted"},
        {"IDEAllianceG7MasterPassFail-Targeted", "Grayscale|Targeted"},
    };
    for (const auto& c : cases) {
        auto editor = editorOf(QString::fromLatin1(c.type));
        EXPECT_EQ(visibleGroups(editor.get()), QString::fromUtf8(c.groups)) << c.type;
    }
    auto press = editorOf(QStringLiteral("IDEAllianceG7MasterPassFail-Colorspace-Press"));
    // Proof and Press show the same groups, so the groups cannot tell them apart; the field for
    // the maximum, which Press does not set, must be hidden by itself.
    EXPECT_FALSE(press->findChild<QLineEdit*>(QStringLiteral("lineMaximumTotal"))->isVisibleTo(press.get()));
    // The two IDEAlliance types below hold the same thresholds with the same decimals; this label
    // tells them apart, ΔH for one and ΔE for the other.
    EXPECT_EQ(editorOf(QStringLiteral("IDEAllianceCW_2013"))->findChild<QLabel*>(QStringLiteral("labelPrimaryColorsTotal"))->text(),
        QStringLiteral("ΔH prim/sec max:"));
    EXPECT_EQ(editorOf(QStringLiteral("IDEAllianceDCS_2009"))->findChild<QLabel*>(QStringLiteral("labelPrimaryColorsTotal"))->text(),
        QStringLiteral("ΔE prim/sec max:"));
    const auto psd2022 = editorOf(QStringLiteral("FOGRA_PSD_2022"));
    for (QLineEdit* field : psd2022->findChildren<QLineEdit*>()) {
        EXPECT_TRUE(field->inputMask().isEmpty());
        // Each field must have room for "1000,00" in its own font, and equal minimum and maximum
        // widths keep the layout from stretching it.
        EXPECT_GE(field->minimumWidth(), field->fontMetrics().horizontalAdvance(QStringLiteral("1000,00")));
        EXPECT_EQ(field->maximumWidth(), field->minimumWidth());
    }
}
