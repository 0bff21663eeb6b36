// The plain accessors that initialise on demand give a program without any instance a usable one.
#include "kandrel/kandrel.h"

#include "object/Library.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsOnDemand, SettingThePathCreatesTheGlobalInstance)
{
    ASSERT_EQ(GlobalDeviceInstance, nullptr);
    Zudiruv_Set_s_pZudiruvPath("/data/kandrel");
    ASSERT_NE(GlobalDeviceInstance, nullptr);
    EXPECT_STREQ(Zudiruv_Get_s_pZudiruvPath(), "/data/kandrel");
    EXPECT_EQ(Zudiruv_Get_s_nEnableSocket(), 0);
    EXPECT_EQ(Zudiruv_Get_s_bMultiMeasurementConditionEnabled(), 0);
}

} // namespace
