// Exports whose work is the library frame's own: patch addressing, target data, the
// auto-positioning kind, the white-switch direction and the serial-driver flag.
#include "../DeviceIdentity.h"
#include "object/DeviceConnectionInfo.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "kandrel/calibration.h"
#include "kandrel/camera.h"
#include "kandrel/colour.h"
#include "kandrel/library.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class FrameExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = std::make_unique<CZudiruvOperations>(std::make_shared<DeviceConnectionInfo>());
        GlobalDeviceInstance = device.get();
        target.Patches_X = 4;
        target.Patches_Y = 3;
        target.Number_of_Pages = 2;
        ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
    }
    void TearDown() override
    {
        Zudiruv_FreeTarget(&target);
        GlobalDeviceInstance = nullptr;
    }

    std::unique_ptr<CZudiruvOperations> device;
    ZudiruvTarget target{};
};

TEST_F(FrameExports, PatchRecordsAreAddressedByPageColumnAndRow)
{
    // Page 0 counts as page 1; row r of page p is row-table entry (p - 1) * Patches_Y + r.
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(&target, 0, 2, 1), &target.Row_Table[1][2]);
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(&target, 1, 2, 1), &target.Row_Table[1][2]);
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(&target, 2, 3, 2), &target.Row_Table[5][3]);
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD_d(&target, 2, 0, 0), &target.Row_Table[3][0]);

    const struct {
        int page, column, row;
    } outside[] = {{3, 0, 0}, {-1, 0, 0}, {1, 4, 0}, {1, -1, 0}, {1, 0, 3}, {1, 0, -1}};
    for (const auto& c : outside) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.column << "/" << c.row);
        EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(&target, c.page, c.column, c.row), nullptr);
    }
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(nullptr, 1, 0, 0), nullptr);

    // Geometry grown after the allocation: the record does not hold the patch, so no address.
    target.Patches_X = 8;
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(&target, 1, 6, 0), nullptr);
    target.Patches_X = 4;

    GlobalDeviceInstance = nullptr;
    EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD_d(&target, 1, 0, 0), nullptr) << "no global instance";
}

TEST_F(FrameExports, TargetDataIsTakenAndReset)
{
    target.Continuous_Measurement_Mode = 2;
    target.CF_Option = 3;
    Zudiruv_UpdateTargetData(&target);
    EXPECT_EQ(device->measuring.s_nContinuousMeasurementMode, 2);
    EXPECT_EQ(device->measuring.s_nCFOption, 3);
    EXPECT_EQ(device->Protocol.CurrentTarget, &target);

    Zudiruv_ResetTargetData();
    EXPECT_EQ(device->measuring.s_nContinuousMeasurementMode, 0);
    EXPECT_EQ(device->measuring.s_nCFOption, 1);
}

// A job's record freed while it is the current target leaves none behind: the next calibration must
// not read the translucency settings of a record that is gone.
TEST_F(FrameExports, AFreedCurrentTargetIsForgotten)
{
    Zudiruv_UpdateTargetData(&target);
    ASSERT_EQ(device->Protocol.CurrentTarget, &target);
    ZudiruvTarget other{};
    other.Patches_X = other.Patches_Y = other.Number_of_Pages = 1;
    ASSERT_EQ(Zudiruv_InitTarget(&other), 1);
    Zudiruv_FreeTarget(&other);
    EXPECT_EQ(device->Protocol.CurrentTarget, &target) << "another record freed";
    Zudiruv_FreeTarget(&target);
    EXPECT_EQ(device->Protocol.CurrentTarget, nullptr);

    ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
    Zudiruv_UpdateTargetData(&target);
    GlobalDeviceInstance = nullptr;
    Zudiruv_FreeTarget_d(&target, device.get());
    EXPECT_EQ(device->Protocol.CurrentTarget, nullptr) << "freed through the device's own export";
}

// A record the library parses becomes the current target while it lives; given back, the target the
// client named is current again, so that a record read for a moment (a scratch copy, a stored
// measurement read for its header) does not leave the job's record unseated.
TEST_F(FrameExports, AParsedRecordIsCurrentUntilItIsGivenBack)
{
    Zudiruv_UpdateTargetData(&target);
    ZudiruvTarget scratch{};
    ASSERT_EQ(Zudiruv_ParseFile(&scratch, nullptr), 1);
    EXPECT_EQ(device->Protocol.CurrentTarget, &scratch);
    Zudiruv_FreeTarget(&scratch);
    EXPECT_EQ(device->Protocol.CurrentTarget, &target) << "the named record again";

    ASSERT_EQ(Zudiruv_ParseFile_d(&scratch, nullptr, device.get()), 1);
    EXPECT_EQ(device->Protocol.CurrentTarget, &scratch) << "through the twin";
    Zudiruv_FreeTarget(&target);
    EXPECT_EQ(device->Protocol.CurrentTarget, &scratch) << "the named record given back first";
    Zudiruv_FreeTarget(&scratch);
    EXPECT_EQ(device->Protocol.CurrentTarget, nullptr) << "nothing named is left to fall back on";
}

TEST(FrameExportsNoTarget, AutoPositioningKind)
{
    CZudiruvOperations device(std::make_shared<DeviceConnectionInfo>());
    const struct {
        int recognition, positioning, kind;
    } rows[] = {{1, 0, 1}, {2, 1, 1}, {3, 1, 0}, {0, 1, 0}, {0, 0, 2}, {0, 2, 2}};
    for (const auto& row : rows) {
        ZudiruvTarget t{};
        t.Use_AutoRecognition = row.recognition;
        t.Use_AutoPositioning = row.positioning;
        EXPECT_EQ(Zudiruv_GetAutoPosType_d(&device, &t), row.kind) << row.recognition << "/" << row.positioning;
    }
    ZudiruvTarget t{};
    EXPECT_EQ(Zudiruv_GetAutoPosType_d(nullptr, &t), 3);
}

TEST(FrameExportsNoTarget, WhiteSwitchDirectionOnlyForVqUnits)
{
    CZudiruvOperations device(std::make_shared<DeviceConnectionInfo>());
    const struct {
        const char* model;
        int a, b, type;
    } rows[] = {
        {"Zudiruv vq spectral unit ver: 6.95", 5, 3, 2},
        {"Zudiruv vq spectral unit ver: 6.95", 3, 5, 1},
        {"Zudiruv vq spectral unit ver: 6.95", 4, 4, 0},
        {"Zudiruv QMX Pvq ver: 6.82", 9, 1, 2},
        {"Zudiruv T100 ver: 6.95", 9, 1, 0},
        {"Zudiruv nox ver: 5.80", 1, 9, 0},
    };
    for (const auto& row : rows) {
        tessora::test::Identify(device, {.model = row.model});
        device.calibration.nRefWhiteSwitchA = row.a;
        device.calibration.nRefWhiteSwitchB = row.b;
        EXPECT_EQ(Zudiruv_GetReferenceWhiteSwitchType_d(&device), row.type) << row.model << " " << row.a << "/" << row.b;
    }
    EXPECT_EQ(Zudiruv_GetReferenceWhiteSwitchType_d(nullptr), 0);
}

TEST(FrameExportsNoTarget, SerialDriverFlagIsKept)
{
    EXPECT_EQ(Zudiruv_Get_UseSerialDriver(), 1);
    Zudiruv_Set_UseSerialDriver(0);
    EXPECT_EQ(Zudiruv_Get_UseSerialDriver(), 0);
    Zudiruv_Set_UseSerialDriver(1);
}

} // namespace

// The colour values of a patch the caller holds are those the current record would get, and the
// current record is left as it was.
TEST_F(FrameExports, ColourValuesOfAGivenPatchLeaveTheCurrentRecordAlone)
{
    ZudiruvData patch{};
    for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
        patch.Spectrum[k] = 0.2 + 0.6 * k / ZUDIRUV_SPECTRUM_COUNT;
    ZudiruvData* current = Zudiruv_Get_s_ZudiruvData();
    ASSERT_NE(current, nullptr);
    ZudiruvData before{};
    for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
        current->Spectrum[k] = 0.5;
    std::memcpy(static_cast<void*>(&before), current, sizeof before);

    ASSERT_EQ(Zudiruv_CalculateColorValOf(&patch, 2, 0), 1);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(&before), current, sizeof before), 0);

    std::memcpy(static_cast<void*>(current), &patch, sizeof patch);
    current->Lab_L = current->Lab_a = current->Lab_b = 0.0;
    ASSERT_EQ(Zudiruv_CalculateColorVal(2, 0), 1);
    EXPECT_EQ(current->Lab_L, patch.Lab_L);
    EXPECT_EQ(current->Lab_a, patch.Lab_a);
    EXPECT_EQ(current->Lab_b, patch.Lab_b);
    EXPECT_GT(patch.Lab_L, 0.0);

    EXPECT_EQ(Zudiruv_CalculateColorValOf(nullptr, 2, 0), 0);
    EXPECT_EQ(Zudiruv_CalculateColorValOf_d(&patch, 2, 0, nullptr), 0);
}
