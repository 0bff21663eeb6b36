/*
 * Pins two lookup tables: the language codes with their names and order, and the suffixes for
 * recognition results.
 */
#include "foundation/Constants.h"

#include <gtest/gtest.h>

TEST(Constants, LanguageTable)
{
    EXPECT_EQ(Constants::languageName("en"), "English");
    EXPECT_EQ(Constants::languageName("zh"), "Chinese");
    // Codes match in exact case; an unknown one gives an empty name.
    EXPECT_EQ(Constants::languageName("EN"), "");
    EXPECT_EQ(Constants::languageName("fr"), "");
    ASSERT_EQ(Constants::languageTable().size(), 2);
    EXPECT_EQ(Constants::languageTable()[0].first, "en");
    EXPECT_EQ(Constants::languageTable()[1].first, "zh");
}

TEST(Constants, RecognitionSuffixesHoldExactlyTwoBytes)
{
    const auto& suffixes = Constants::recognitionResultSuffixes();
    EXPECT_EQ(suffixes.size(), 2);
    EXPECT_EQ(suffixes.value(1), " - Successful");
    EXPECT_EQ(suffixes.value(0), " - Fail");
    // Asked with contains, since value(2) would quietly return a default.
    EXPECT_FALSE(suffixes.contains(2));
}
