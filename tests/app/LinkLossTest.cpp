// A lost link in words a user understands: which library messages may be a lost link, and the
// held messages of a link that proved alive, each once and without the command's line end.
#include "foundation/LinkLoss.h"

#include <gtest/gtest.h>

TEST(LinkLoss, FailedExchangesAreHeldConnectionReportsAreNot)
{
    const struct {
        const char* message;
        bool exchange;
    } cases[] = {
        {"0x1203 Error: Command failed: S1\r.\n", true},
        {"0x1208 Error: Timeout error on serial port during calibration.\n", true},
        {"0x1201 Error: No answer from instrument.\n", true},
        {"0x1204 Error writing data: M1\n", true},
        {"0x1209 Error: Timeout on serial port.\n", true},
        {"0x1205 Error: Unable to open Port COM3.\n", false},
        {"0x120E Error: The Zudiruv QMX vq Spectral unit is not attached to the Platform.", false},
        {"0x301 Warning: Sample too dark.\n", false},
        {"Error: Command failed: S1\r.\n", false}, // no number: not the library's report
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkLoss::isExchangeFailure(QString::fromLatin1(c.message)), c.exchange) << c.message;
}

TEST(LinkLoss, HeldMessagesAreShownOnceWithoutTheCommandsLineEnd)
{
    EXPECT_EQ(LinkLoss::heldMessages({"0x1203 Error: Command failed: S1\r.\n", "0x1203 Error: Command failed: S1\r.\n",
                                      "0x1208 Error: Timeout error on serial port during calibration.\n"}),
              "0x1203 Error: Command failed: S1\n0x1208 Error: Timeout error on serial port during calibration.");
    EXPECT_TRUE(LinkLoss::lostMessage().startsWith("The connection to the instrument was lost."));
}
