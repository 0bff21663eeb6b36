// The unit's spot list: line ends, the unit's -1, wavelengths without a slot and lines that are no
// sample.
#include "nox/SpotListReader.h"

#include <gtest/gtest.h>

namespace {

// The fields after the Lab part are parted by tabs. The wavelengths reach past both ends of the
// 380 to 780 nm range, and 370 stands last, so that a value forced into the first slot would
// overwrite the one of 380.
const QByteArray kRed = "05.03.2024 14:07:09: Red 1 L 45.10  a 60.20  b -30.30\tSD380 0.25\tSD400 -1\tSD780 0.75\tSD790 0.9\tSD370 0.1";

struct Case {
    const char* name;
    QByteArray text;
    int samples;
    int skipped;
};

TEST(SpotListReader, LineEndsAndLeftOutLines)
{
    // A line that is no sample is counted as skipped and reading goes on, but an empty line ends
    // the reading: the sample after it is neither read nor counted.
    const Case cases[] = {
        {"lf", kRed + "\n" + kRed + "\n", 2, 0},
        {"crlf", kRed + "\r\n" + kRed + "\r\n", 2, 0},
        {"cr only", kRed + "\r" + kRed + "\r", 2, 0},
        {"no sample between", kRed + "\nnot a sample\n" + kRed + "\n", 2, 1},
        {"stops at a short line", kRed + "\n\n" + kRed + "\n", 1, 0},
        {"no Lab numbers", "05.03.2024 14:07:09: Red 1 L x  a 1  b 2\n", 0, 1},
        {"no colon", "Red 1 L 1  a 1  b 2\n", 0, 1},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        const SpotList list = readSpotList(c.text);
        EXPECT_EQ(list.samples.size(), c.samples) << c.name;
        EXPECT_EQ(list.skipped.size(), c.skipped) << c.name;
    }
}

TEST(SpotListReader, ValuesDatesAndSpectralSlots)
{
    const SpotList list = readSpotList(kRed + "\n");
    ASSERT_EQ(list.samples.size(), 1);
    const SpotSample& s = list.samples[0];
    EXPECT_EQ(s.measured, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_DOUBLE_EQ(s.L, 45.10);
    EXPECT_DOUBLE_EQ(s.a, 60.20);
    EXPECT_DOUBLE_EQ(s.b, -30.30);
    // Slots are 10 nm apart from 380, so 400 nm is slot 2 and 780 nm slot 40. The 0.1 of 370 nm
    // must not appear here.
    EXPECT_DOUBLE_EQ(s.spectrum[0], 0.25);
    EXPECT_EQ(s.name, QStringLiteral("Red"));
    EXPECT_EQ(s.spectrum[2], -1.0) << "the unit's not-measured mark is kept, not read as black";
    EXPECT_DOUBLE_EQ(s.spectrum[40], 0.75) << "780 nm is the last slot; 790 nm is dropped";
}

// The last word before the L is the sample's number and is cut off, so "Warm Red 3" gives "Warm
// Red"; earlier numbers belong to the name. The last line shows that a sample needs no spectral
// values.
TEST(SpotListReader, SampleNamesKeepTheirBlanks)
{
    const struct {
        QByteArray line;
        const char* name;
    } cases[] = {
        {"05.03.2024 14:07:09: Warm Red 3 L 45.10  a 60.20  b -30.30\tSD380 0.25", "Warm Red"},
        {"05.03.2024 14:07:09: Pantone 185 C 12 L 45.10  a 60.20  b -30.30\tSD380 0.25", "Pantone 185 C"},
        {"05.03.2024 14:07:09: Red 1 L 45.10  a 60.20  b -30.30", "Red"},
    };
    for (const auto& c : cases) {
        const SpotList list = readSpotList(c.line + "\n");
        ASSERT_EQ(list.samples.size(), 1) << c.name;
        EXPECT_EQ(list.samples[0].name, QString::fromLatin1(c.name));
        EXPECT_DOUBLE_EQ(list.samples[0].b, -30.30) << c.name;
    }
}

} // namespace
