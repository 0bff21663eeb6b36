// Switching measured records between conditions, and the aperture chosen for a target's patches.
#include "TestDevice.h"

#include "control/ConditionSwitch.h"
#include "formats/TargetRecord.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A measured multi-condition record whose raw counts differ per condition.
ZudiruvData MultiConditionRecord()
{
    // Raw_Counts is left zero here and filled last, because it is the set a switch replaces. The
    // three conditions hold 10000, 20000 and 30000, so one look at Raw_Counts tells which
    // condition was copied. The white counts are 40000 throughout and cannot tell them apart.
    ZudiruvData r{};
    r.Integration_Time = 100;
    r.Multi_Condition = 1;
    r.Counts_Condition = 1;
    r.Slope_Factor = 1.0;
    for (int i = 0; i < 256; ++i) {
        r.M0_Counts[i] = 10000;
        r.M1_Counts[i] = 20000;
        r.M2_Counts[i] = 30000;
        r.White_Counts_M0[i] = r.White_Counts_M1[i] = r.White_Counts_M2[i] = 40000;
    }
    // The working counts have to match Counts_Condition, which is 1 above. A refused switch
    // therefore shows as 20000 still standing in Raw_Counts.
    std::copy(std::begin(r.M1_Counts), std::end(r.M1_Counts), r.Raw_Counts);
    std::copy(std::begin(r.White_Counts_M1), std::end(r.White_Counts_M1), r.White_Counts);
    return r;
}

TEST(ConditionSwitch, RecordTakesTheChosenConditionsCounts)
{
    auto d = MakeTestDevice();
    ZudiruvData r = MultiConditionRecord();
    EXPECT_EQ(d->SwitchToMeasurementCondition_SD(&r, 2), 1);
    EXPECT_EQ(r.Counts_Condition, 2);
    EXPECT_EQ(r.Raw_Counts[100], 30000u);

    // Without Multi_Condition the switch returns 0 and must leave both the counts and the
    // condition number as they were.
    ZudiruvData plain = MultiConditionRecord();
    plain.Multi_Condition = 0;
    const ZudiruvData before = plain;
    EXPECT_EQ(d->SwitchToMeasurementCondition_SD(&plain, 0), 0);
    EXPECT_EQ(plain.Raw_Counts[100], before.Raw_Counts[100]);
    EXPECT_EQ(plain.Counts_Condition, 1);

    ZudiruvData unmeasured = MultiConditionRecord();
    // An integration time of 0 marks a record as not measured, even though its counts are filled
    // in.
    unmeasured.Integration_Time = 0;
    EXPECT_EQ(d->SwitchToMeasurementCondition_SD(&unmeasured, 0), 0);
}

TEST(ConditionSwitch, TargetSwitchesMeasuredPatchesAndKeepsFailures)
{
    auto d = MakeTestDevice();
    ZudiruvTarget target{};
    target.Patches_X = 2;
    target.Patches_Y = 2;
    target.Number_of_Pages = 2;
    target.Three_Conditions = 1;
    ASSERT_EQ(d->InitTarget(&target), 1);
    // Two pages of two rows lie one after the other in Row_Table, so rows 2 and 3 belong to the
    // second page. The checks on them show that the switch goes past the first page.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            target.Row_Table[row][column] = MultiConditionRecord();
    target.Row_Table[3][1].Integration_Time = 0; // not measured: left alone

    EXPECT_EQ(d->SwitchToMeasurementCondition(&target, 0), 1);
    EXPECT_EQ(target.Measurement_Condition, 0);
    EXPECT_EQ(target.Row_Table[2][0].Raw_Counts[7], 10000u);
    EXPECT_EQ(target.Row_Table[3][1].Raw_Counts[7], 20000u);

    // Condition 3 has no data of its own: every measured patch fails and stays, the marker moves.
    EXPECT_EQ(d->SwitchToMeasurementCondition(&target, 3), 0);
    EXPECT_EQ(target.Measurement_Condition, 3);
    EXPECT_EQ(target.Row_Table[0][0].Raw_Counts[7], 10000u);
    EXPECT_EQ(target.Row_Table[0][0].Counts_Condition, 0);

    // A target without three conditions is refused as a whole: unlike the failed switch above, the
    // marker does not move and stays at 3.
    target.Three_Conditions = 0;
    EXPECT_EQ(d->SwitchToMeasurementCondition(&target, 1), 0);
    EXPECT_EQ(target.Measurement_Condition, 3);
    kandrel::FreeTarget(&target);
}

TEST(ConditionSwitch, ApertureForPatches)
{
    struct Case {
        double width, height;
        int largest, expected;
    };
    // The shorter side decides: 8 needs 10.0 mm and 6 needs 7.5 mm, so 7.4 by 20.0 falls to 2. The
    // largest aperture caps the result, which is why 20.0 by 20.0 gives 6.
    const Case cases[] = {
        {10.0, 10.0, 8, 8}, {9.9, 10.0, 8, 6}, {20.0, 20.0, 6, 6}, {7.5, 7.5, 6, 6}, {7.4, 20.0, 8, 2},
    };
    for (const Case& c : cases) {
        ZudiruvTarget t{};
        t.Zudiruv_xy_version = 2;
        t.Patch_Size_X_mm = c.width;
        t.Patch_Size_Y_mm = c.height;
        EXPECT_EQ(kandrel::ApertureForPatches(t, c.largest), c.expected) << c.width << " x " << c.height;
    }
    // A version 1 target has no patch size set here, so it comes from the whole: 100.0 / 10 and
    // 50.0 / 5 give 10 mm each way, enough for 8.
    ZudiruvTarget old{};
    old.Zudiruv_xy_version = 1;
    old.Patches_X = 10;
    old.Patches_Y = 5;
    old.Target_Size_X = 100.0;
    old.Target_Size_Y = 50.0;
    EXPECT_EQ(kandrel::ApertureForPatches(old, 8), 8);
}

} // namespace
