/*
 * Checks the version text and the answer of the error handler setter through the exported
 * functions.
 */
#include "kandrelvlt/kandrelvlt.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ReportLibraryVersion, BufferIsEmptyUntilTheGetterFillsIt)
{
    // Must come before the getter's first call, because the getter fills this same buffer and
    // returns its address.
    EXPECT_STREQ(s_pDll_VLT_Version, "");
    const char* text = Zudiruv_Get_s_pDll_VLT_Version();
    EXPECT_EQ(text, s_pDll_VLT_Version);
    EXPECT_STREQ(text, "Kandrelvlt Version: 1.06");
    EXPECT_EQ(std::strlen(text), 24u);
    // The program shows the part after the last ':'.
    EXPECT_STREQ(std::strrchr(text, ':') + 1, " 1.06");
}

TEST(ReportLibraryErrors, SetterAnswersOneAlsoForNull)
{
    EXPECT_EQ(Zudiruv_VLT_SetErrorHandler([](const char*) { return 1; }), 1);
    EXPECT_EQ(Zudiruv_VLT_SetErrorHandler(nullptr), 1);
}
