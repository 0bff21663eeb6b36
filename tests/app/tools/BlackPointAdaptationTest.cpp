// The black-point adaptation: the stretch of every spectrum, the marks of the adapted record, the
// source left alone, and the files the page writes for it (the spectral text export read by Little
// CMS, the ".CIE" and the CxF3 document checked against the schema).
#include "MeasurementFixture.h"

#include "tools/BlackPointAdaptation.h"
#include "tools/LoadMeasurementsPage.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Runs the black-point adaptation on the record that the base fixture supplies and compares source
// and result value by value. Three tests work on the records directly; the last goes the user's
// way, storing the record, loading it into the page and reading back the files the page saves. The
// record adapted starts zeroed and belongs to the fixture: TearDown frees it ahead of the base
// class's own clean-up, so tests fill it at most once and don't free it themselves.
class BlackPointAdaptationTest : public MeasurementFixture {
protected:
    void TearDown() override
    {
        Zudiruv_FreeTarget(&adapted);
        MeasurementFixture::TearDown();
    }
    QByteArray bytes(const ZudiruvTarget& t) const
    {
        // sizeof covers the struct with its Row_Table pointer but not the patches behind it, so
        // the rows are appended one by one. As the pointer is among the bytes, this compares one
        // record at two times, not a record with its copy.
        QByteArray all(reinterpret_cast<const char*>(&t), sizeof t);
        for (int line = 0; line < Pages * Lines; ++line)
            all += QByteArray(reinterpret_cast<const char*>(t.Row_Table[line]), sizeof(ZudiruvData) * Columns);
        return all;
    }
    template <typename Check>
    void forEachValue(Check check)
    {
        // Reads both tables, so adapted must be filled first; the tests assert the adaptation's
        // result of 1 before they come here.
        for (int line = 0; line < Pages * Lines; ++line)
            for (int column = 0; column < Columns; ++column)
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                    check(record.Row_Table[line][column].Spectrum[k], adapted.Row_Table[line][column].Spectrum[k]);
    }
    ZudiruvTarget adapted{};
};

} // namespace

TEST_F(BlackPointAdaptationTest, DarkestBecomesZeroAndBrightestStays)
{
    Utils::WriteRecordText(record.Output_File_Name, baseFolder() + QStringLiteral("/B/Chart.txt"));
    Utils::WriteRecordText(record.Instrument_Info, QStringLiteral("Model=QMX,"));
    const QByteArray before = bytes(record);
    ASSERT_EQ(QuenvariBlackPointAdaptation(&record, &adapted), 1);
    EXPECT_EQ(bytes(record), before) << "the source is only read";
    int checked = 0;
    forEachValue([&](double v, double a) {
        // Black is 0.02 and white 0.92, so a range of 0.90 is stretched to 0.92: 0.02 gives 0,
        // 0.47 gives 0.45 * 0.92 / 0.90 = 0.46, and 0.92 stays as it is.
        EXPECT_NEAR(a, std::max(0.0, (v - 0.02) * 0.92 / 0.90), 1e-12);
        ++checked;
    });
    // Without this count, loops that visited nothing would pass as well.
    EXPECT_EQ(checked, Patches * ZUDIRUV_SPECTRUM_COUNT);
    // This sample lies below the black point, which is therefore not simply the smallest single
    // value; unlimited, it would come out at about -0.0102.
    EXPECT_EQ(adapted.Row_Table[0][0].Spectrum[2], 0.0) << "0.01 at 400 nm";
    EXPECT_EQ(Utils::ReadRecordText(adapted.Output_File_Name), baseFolder() + QStringLiteral("/B/Chart_bpa.txt"));
    // The mark goes in front and the entries already there are kept.
    EXPECT_EQ(Utils::ReadRecordText(adapted.Instrument_Info), QStringLiteral("Quenvari_BlackPointAdaptation=On,Model=QMX,"));
    // The colour values follow the new spectra: the darkest patch got darker.
    const ZudiruvData& first = adapted.Row_Table[0][0];
    EXPECT_GT(first.Lab_L, 0.0);
    EXPECT_NE(first.Lab_L, record.Row_Table[0][0].Lab_L);
    // The name ends in a dot so that an extension such as CIE or mxf can follow directly.
    EXPECT_EQ(blackPointOutputName(QStringLiteral("/x/Chart")), QStringLiteral("/x/Chart_bpa."));
}

TEST_F(BlackPointAdaptationTest, AFlatMeasurementBecomesBlack)
{
    // With 0.5 everywhere black and white coincide and the range to divide by is 0; the result has
    // to be plain zeros, and a NaN would fail the comparison.
    for (int line = 0; line < Pages * Lines; ++line)
        for (int column = 0; column < Columns; ++column)
            std::fill(std::begin(record.Row_Table[line][column].Spectrum), std::end(record.Row_Table[line][column].Spectrum), 0.5);
    ASSERT_EQ(QuenvariBlackPointAdaptation(&record, &adapted), 1);
    forEachValue([](double, double a) { EXPECT_EQ(a, 0.0); });
}

TEST_F(BlackPointAdaptationTest, CopiesAreDeepAndTooLongNamesAreRefused)
{
    ZudiruvTarget copy{};
    ASSERT_EQ(CopyTarget(&record, &copy), 1);
    EXPECT_NE(copy.Row_Table, record.Row_Table);
    copy.Row_Table[0][0].Spectrum[10] = 7;
    EXPECT_NE(record.Row_Table[0][0].Spectrum[10], 7);
    // Row 3 wasn't touched by the write to row 0, so its bytes must still agree.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(copy.Row_Table[3]), sizeof(ZudiruvData) * Columns),
              QByteArray(reinterpret_cast<const char*>(record.Row_Table[3]), sizeof(ZudiruvData) * Columns));
    Zudiruv_FreeTarget(&copy);

    // The mark "Quenvari_BlackPointAdaptation=On," adds 33 characters to these 480, and the
    // resulting 513 are refused.
    Utils::WriteRecordText(record.Instrument_Info, QString(480, QLatin1Char('i')));
    QString error;
    EXPECT_EQ(QuenvariBlackPointAdaptation(&record, &adapted, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    // A refusal leaves no table behind, so TearDown frees a record that is still empty.
    EXPECT_EQ(adapted.Row_Table, nullptr);
}

TEST_F(BlackPointAdaptationTest, ThePageWritesTheAdaptedFilesAndShowsTheLoadedValues)
{
    record.Row_Table[1][2].Spectrum[12] = 1.25; // above 1.0: the white point
    record.Save_Spectral = 1;
    // The page reads the measurement from disk, so the changes to record have to be made before it
    // is stored.
    storeRecord();
    LoadMeasurementsPage page(nullptr);
    answers << measurement;
    page.loadMeasurement();
    ZudiruvTarget* shown = page.shownRecord();
    ASSERT_NE(shown, nullptr);
    // Row 1 holds the patch with 1.25; saving must adapt a copy and leave the values on show
    // alone.
    const QByteArray patchesBefore(reinterpret_cast<const char*>(shown->Row_Table[1]), sizeof(ZudiruvData) * Columns);
    answers << folderB + QStringLiteral("/Chart.txt");
    page.saveBPAFiles();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(shown->Row_Table[1]), sizeof(ZudiruvData) * Columns), patchesBefore);
    EXPECT_EQ(Utils::ReadRecordText(shown->Output_File_Name), folderB + QStringLiteral("/Chart.txt"));

    const QString spectra = it8dump(folderB + QStringLiteral("/Chart_bpa.spd.txt"));
    EXPECT_TRUE(spectra.contains(QStringLiteral("sets %1\n").arg(Patches))) << spectra.left(400).toStdString();
    EXPECT_TRUE(spectra.contains(QStringLiteral("property INSTRUMENTATION")) || spectra.contains(QStringLiteral("Quenvari_BlackPointAdaptation=On"))
                || contents(folderB + QStringLiteral("/Chart_bpa.spd.txt")).contains("Quenvari_BlackPointAdaptation=On"));
    // 1.25 stays 1.25 (in percent or as a factor) in the text export.
    EXPECT_TRUE(spectra.contains(QRegularExpression(QStringLiteral("\\t(1\\.25|125(\\.0+)?)(\\t|$)"),
                                                    QRegularExpression::MultilineOption)))
        << spectra.left(2000).toStdString();
    const QString cie = folderB + QStringLiteral("/Chart_bpa.CIE");
    EXPECT_TRUE(it8dump(cie).contains(QStringLiteral("sets %1\n").arg(Patches)));
    EXPECT_EQ(contents(cie), contents(cie + QStringLiteral(".txt")));
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/Chart_bpa.dfp")));
    const QString mxf = folderB + QStringLiteral("/Chart_bpa.mxf");
    expectValidCxf(mxf);
    // Prints the number of reflectance values, the greatest as written, and how many read exactly
    // 1.000000.
    const QString values = python(R"(
import sys, xml.etree.ElementTree as ET
ns = {'cc': 'http://colorexchangeformat.com/CxF3-core'}
v = [x for s in ET.parse(sys.argv[1]).getroot().iter('{http://colorexchangeformat.com/CxF3-core}ReflectanceSpectrum') for x in s.text.split()]
print(len(v), max(v, key=float), sum(1 for x in v if x == '1.000000'))
)", {mxf});
    // The CxF document has 36 values per patch and stops at 1.0, where the text export keeps 1.25.
    // Just the one raised sample may reach the limit: with black at 0.02, a 0.92 becomes 0.90 *
    // 1.25 / 1.23, about 0.915.
    EXPECT_EQ(values, QStringLiteral("%1 1.000000 1").arg(Patches * 36));
}
