/*
 * Checks which of two installed callbacks gets a reported text, and that a handler taken earlier
 * still works once the installed one is cleared. The callbacks append to lists, so list sizes
 * count deliveries.
 */
#include "api/ErrorReporting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> FirstReceived;
std::vector<std::string> SecondReceived;
int first(const char* text) { FirstReceived.emplace_back(text); return 1; }
int second(const char* text) { SecondReceived.emplace_back(text); return 1; }
}

TEST(ReportLibraryErrors, TheLastInstalledHandlerReceivesTheTexts)
{
    EXPECT_EQ(kandrelvlt::currentErrorHandler(), nullptr);
    kandrelvlt::reportError(kandrelvlt::currentErrorHandler(), "dropped without a handler");

    Zudiruv_VLT_SetErrorHandler(first);
    Zudiruv_VLT_SetErrorHandler(second);
    kandrelvlt::reportError(kandrelvlt::currentErrorHandler(), "Job is null");
    EXPECT_TRUE(FirstReceived.empty());
    ASSERT_EQ(SecondReceived.size(), 1u);
    EXPECT_EQ(SecondReceived[0], "Job is null");

    // A run keeps the handler it took at its start.
    VltErrorHandler runHandler = kandrelvlt::currentErrorHandler();
    Zudiruv_VLT_SetErrorHandler(nullptr);
    // runHandler is a copy of the pointer to second, so its list grows from 1 text to 2.
    kandrelvlt::reportError(runHandler, "No tolerance information");
    EXPECT_EQ(SecondReceived.size(), 2u);
}
