// Parameter blocks: list rules, white tables, correction flags and coefficients, set-parameter commands.
#include "object/DeviceField.h"
#include "object/ZudiruvOperations.h"
#include "control/ParameterBlocks.h"
#include "../DeviceIdentity.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a device without hardware and gives it the identity that the parameter code branches on,
// so a test row can pick firmware and model code freely.
std::unique_ptr<CZudiruvOperations> Device(int firmware, int modelCode)
{
    auto d = std::make_unique<CZudiruvOperations>(nullptr);
    tessora::test::Identify(*d, {.firmware = firmware, .modelCode = modelCode});
    return d;
}

TEST(ParameterBlocks, ListRules)
{
    struct Case {
        int firmware, modelCode;
        const char* text;
        // Returns a reference into the device, so one table can check members of different
        // sub-structures.
        int& (*field)(CZudiruvOperations&);
        int expected;
    };
    // Rows differ in one input where a rule switches: V1=5000 becomes 406 for firmware 150 with
    // model code 1000, but stays 5000 with firmware 200 or model code 50. V78 keeps 3 but not 7,
    // and V85 is taken from firmware 400, not at 399.
    const Case cases[] = {
        {150, 1000, "V1=5000\r", &KANDREL_DEVICE_FIELD(measuring, s_nIntTime)::Of, 406},
        {200, 1000, "V1=5000\r", &KANDREL_DEVICE_FIELD(measuring, s_nIntTime)::Of, 5000},
        {150, 50, "V1=5000\r", &KANDREL_DEVICE_FIELD(measuring, s_nIntTime)::Of, 5000},
        {400, 50, "V78=7\r", &KANDREL_DEVICE_FIELD(corrections, s_nFitOrder)::Of, 0},
        {400, 50, "V78=3\r", &KANDREL_DEVICE_FIELD(corrections, s_nFitOrder)::Of, 3},
        {399, 50, "V85=2\r", &KANDREL_DEVICE_FIELD(corrections, s_nCorrMode)::Of, 0},
        {400, 50, "V85=2\r", &KANDREL_DEVICE_FIELD(corrections, s_nCorrMode)::Of, 2},
        {400, 50, "V57=2\r", &KANDREL_DEVICE_FIELD(conditions, nMeasurementCondition)::Of, 2},
        {400, 50, "T30\r", &KANDREL_DEVICE_FIELD(measuring, MeasuringMode)::Of, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Device(c.firmware, c.modelCode);
        // The result is 1 even in rows where the field ends up 0, so it does not tell whether a
        // value was accepted.
        EXPECT_EQ(kandrel::EvaluateParameterList(*d, kandrel::ParameterList::C1, c.text), 1);
        EXPECT_EQ(c.field(*d), c.expected);
    }
    auto d = Device(400, 50);
    // V86=0 must give a factor of 1.0, and the blanks in front of V93's value are dropped.
    kandrel::EvaluateParameterList(*d, kandrel::ParameterList::C1, "V86=0\rV93=  0\rV70=300.5\rV66=-2.5\r");
    EXPECT_EQ(d->corrections.s_fCorrFactor, 1.0);
    EXPECT_STREQ(d->identity.s_pSerialNumber, "0");
    EXPECT_EQ(d->corrections.s_fCoef[0], 300.5);
    EXPECT_EQ(d->corrections.s_fCoef[5], -2.5);
    EXPECT_EQ(d->measuring.s_ZudiruvData.Integration_Time, 0u);
    kandrel::EvaluateParameterList(*d, kandrel::ParameterList::C7, "V203=5\rV111=8\rV163=4\rV172=1.5\r");
    EXPECT_EQ(d->corrections.nSmoothingMode, 0);
    EXPECT_EQ(d->measuring.s_nMeasuringApertureMax, 8);
    EXPECT_EQ(d->camera.nAutoPosParam, 4);
    EXPECT_EQ(d->identity.s_nModelID, 4);
    EXPECT_FLOAT_EQ(d->corrections.LowSignalCoefficients[2], 1.5f);
    // Runs on the same device, so the aperture of 8 set through C7 must survive V111=3 here.
    // V203=2 is kept, whereas 5 ended as 0 above.
    kandrel::EvaluateParameterList(*d, kandrel::ParameterList::C9, "V101=7\rV203=2\rV111=3\r");
    EXPECT_EQ(d->calibration.nRefWhiteSwitchA, 7);
    EXPECT_EQ(d->corrections.nSmoothingMode, 2);
    EXPECT_EQ(d->measuring.s_nMeasuringApertureMax, 8); // not a C9 parameter
}

TEST(ParameterBlocks, WhiteCorrectionAndCoefficients)
{
    kandrel::WhiteStandardTable white{};
    // The index is the number after RW divided by ten, so RW380 lands in 38. The title line and
    // RW9990, which would be index 999, are not counted.
    EXPECT_EQ(kandrel::EvaluateWhiteTable("X3 white\rRW380=0.91\rRW780= 0.95\rRW9990=1\r", white), 2);
    EXPECT_EQ(white[38], 0.91);
    EXPECT_EQ(white[78], 0.95);

    kandrel::CorrectionState state;
    // The number before the equals sign is a bit mask: 5 is binary 101 and gives flags 1, 0, 1.
    EXPECT_EQ(kandrel::EvaluateCorrectionFlags("5=12345\r", state), 1);
    EXPECT_EQ(state.flags, (std::array<std::int32_t, 3>{1, 0, 1}));
    EXPECT_EQ(state.checksum, 12345);
    kandrel::CorrectionState fromFile;
    kandrel::EvaluateCorrectionFlags("\rV109=2\rBP_CRC=77\r", fromFile);
    EXPECT_EQ(fromFile.flags, (std::array<std::int32_t, 3>{0, 1, 0}));
    EXPECT_EQ(fromFile.checksum, 77);

    kandrel::CoefficientTable table{};
    // The row is (number - 380) / 10, so BP780_6 goes to row 40, column 6. BP370 lies below the
    // first row and suffix 7 beyond the last column, leaving 2 of 4.
    EXPECT_EQ(kandrel::EvaluateCoefficients("BP380_0=1.5\rBP780_6=-2\rBP370_0=9\rBP400_7=9\r", table), 2);
    EXPECT_EQ(table[0][0], 1.5);
    EXPECT_EQ(table[40][6], -2.0);
}

TEST(ParameterBlocks, SetParameterCommands)
{
    struct Case {
        int number, value, firmware, modelCode;
        const char* command; // null: nothing sent
    };
    const Case cases[] = {
        {1, 10, 195, 1000, "V1=581\r"},  {1, 490, 195, 1000, "V1=6003\r"}, {1, 900, 195, 1000, "V1=6003\r"},
        {1, 10, 200, 1000, "V1=10\r"},   {1, 10, 195, 50, "V1=10\r"},      {85, 1, 204, 1000, nullptr},
        {85, 1, 204, 50, "V85=1\r"},     {85, 1, 205, 1000, "V85=1\r"},    {154, 0, 700, 50, "V154=0\r"},
    };
    for (const Case& c : cases) {
        std::string command;
        // The temporary device lives until the end of this statement, so its Caps stay valid
        // during the call.
        const bool send = kandrel::ParameterCommand(c.number, c.value, Device(c.firmware, c.modelCode)->Protocol.Caps, command);
        EXPECT_EQ(send, c.command != nullptr) << c.number;
        if (c.command) {
            EXPECT_EQ(command, c.command);
        }
    }
}

} // namespace
