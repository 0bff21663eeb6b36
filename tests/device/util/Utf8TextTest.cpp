/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, which treat bad input
 * differently: broken UTF-8 is replaced and the rest still converted, while broken UTF-16 makes
 * the whole conversion fail.
 */
#include "util/Utf8Text.h"

#include <gtest/gtest.h>

using namespace kandrel;

namespace {

TEST(Utf8Text, RoundTripOfEveryPlane)
{
    const char* text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xA8/Farbe"; // a, ä, €, an emoji, ASCII
    const std::u16string wide = Utf8ToWideString(text);
    // The emoji lies above U+FFFF, so it is a surrogate pair here and four bytes in UTF-8.
    EXPECT_EQ(wide, u"a\u00E4\u20AC\U0001F3A8/Farbe");
    EXPECT_EQ(WideToUtf8String(wide.c_str()), text);
    const auto copy = Utf8ToWide(text);
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::u16string(copy.get()), wide);
    const auto back = WideToUtf8(copy.get());
    ASSERT_TRUE(back);
    EXPECT_STREQ(back.get(), text);
}

// Each bad byte gives one U+FFFD: 1 for 80, 2 for E2 82, 2 for C0 AF and 3 for ED A0 80.
TEST(Utf8Text, InvalidUtf8BecomesReplacementCharacters)
{
    // A lone continuation byte, a truncated sequence, an overlong slash and an encoded surrogate.
    EXPECT_EQ(Utf8ToWideString("x\x80y\xE2\x82z\xC0\xAF\xED\xA0\x80"),
              u"x\uFFFDy\uFFFD\uFFFDz\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8Text, UnpairedSurrogateFailsStrictly)
{
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    const char16_t trailing[] = {0xDC00, 0};
    EXPECT_EQ(WideToUtf8(lone), nullptr);
    EXPECT_EQ(WideToUtf8(trailing), nullptr);
    // The string form cannot return null, so a failure shows as an empty string.
    EXPECT_EQ(WideToUtf8String(lone), "");
    EXPECT_EQ(WideToUtf8(nullptr), nullptr);
    EXPECT_EQ(Utf8ToWide(nullptr), nullptr);
}

} // namespace
