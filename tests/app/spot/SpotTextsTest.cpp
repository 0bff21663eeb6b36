// The spot texts: the reference marker, the name field, the job's formula and tolerance texts and
// the time text in any locale.
#include "../TestHome.h"

#include "spot/SpotTexts.h"

#include "jobs/Job.h"

#include <QLocale>

#include <cstring>

namespace {

// Checks the SpotTexts helpers directly, without a window. Two tables feed parameterised tests,
// one for the reference marker and one for the formula text, while plain tests cover the name
// field of a record and the time texts. The time test changes the process-wide default locale and
// sets it to C afterwards.
struct MarkerCase {
    const char* text;
    int index;
};

class ReferenceMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ReferenceMarker, ReadsEveryDigitAfterTheFirstMarker)
{
    EXPECT_EQ(SpotTexts::readReferencePatchIndex(QString::fromUtf8(GetParam().text)), GetParam().index);
}

// A marker without digits gives 0, while a missing marker or one in another letter case gives -1.
// Only the first marker counts, and a number too long to hold ends at 999999999.
INSTANTIATE_TEST_SUITE_P(Texts, ReferenceMarker, ::testing::Values(
    MarkerCase{"Reference_Patch=2", 2},
    MarkerCase{"Job=Press,Reference_Patch=12,Paper=Gloss", 12},
    MarkerCase{"Reference_Patch=x", 0},
    MarkerCase{"Reference_Patch=", 0},
    MarkerCase{"reference_patch=3", -1},
    MarkerCase{"Reference_Patch=3 Reference_Patch=4", 3},
    MarkerCase{"Reference_Patch=99999999999999999999", 999999999},
    MarkerCase{"", -1}));

struct FormulaCase {
    const char* text; // null: no property
    int code;
};

class DeltaEFormulaText : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(DeltaEFormulaText, GivesTheCodeOfAnExactText)
{
    Job job(QString{});
    if (GetParam().text)
        job.setValue(QStringLiteral("deltaE"), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(SpotTexts::deltaEFormula(&job), GetParam().code);
}

// Code 0 stands for the plain formula and is also the fallback for an unknown text or an absent
// property.
INSTANTIATE_TEST_SUITE_P(Texts, DeltaEFormulaText, ::testing::Values(
    FormulaCase{"delta E", 0}, FormulaCase{"delta E CMC(1:1)", 1}, FormulaCase{"delta E CMC(2:1)", 2},
    FormulaCase{"delta E 94", 3}, FormulaCase{"delta E 2000", 4}, FormulaCase{"Delta E 2000", 0},
    FormulaCase{"delta E 2000 ", 0}, FormulaCase{nullptr, 0}));

TEST(SpotNameField, SixteenFourByteCharactersAreCutToWholeCharactersBeforeTheTime)
{
    ZudiruvData record{};
    // A recognisable value: if writing the name ran on into the time, the check below would fail.
    record.Measure_Time = 0x01020304;
    QString name;
    for (int i = 0; i < 16; ++i)
        name += QString::fromUcs4(U"\U0001F600", 1);
    SpotTexts::setName(record, name);
    // The length is bounded by the field's size, so reading stops there even if no zero byte was
    // stored.
    const QByteArray stored(record.Sample_Name, int(qstrnlen(record.Sample_Name, sizeof record.Sample_Name)));
    EXPECT_EQ(stored.size(), 16); // four whole characters
    // Each of these characters takes two UTF-16 units, so the four that were kept are the first
    // eight units of the name.
    EXPECT_EQ(QString::fromUtf8(stored), name.left(8));
    EXPECT_EQ(record.Sample_Name[19], '\0');
    EXPECT_EQ(record.Measure_Time, 0x01020304);
    // Two-byte characters: nine fit.
    SpotTexts::setName(record, QStringLiteral("ääääääääää"));
    EXPECT_EQ(SpotTexts::name(record), QStringLiteral("äääääääää"));
    SpotTexts::setName(record, QString());
    EXPECT_EQ(SpotTexts::name(record), QString());
}

TEST(SpotTimeText, HasTheEnglishMonthInEveryLocale)
{
    // Built from local date and time, so the expected texts hold in whatever time zone the test
    // runs.
    const qint64 time = QDateTime(QDate(2026, 12, 3), QTime(14, 5)).toSecsSinceEpoch();
    for (const char* locale : {"de_DE", "ru_RU", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(SpotTexts::measuringTime(time), QStringLiteral("03.December.2026 14:05")) << locale;
        EXPECT_EQ(SpotTexts::exportTimeStamp(time), QStringLiteral("20261203140500")) << locale;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
