/*
 * Pins how text is made fit for XML: markup becomes entities, and other bytes are kept, converted
 * or dropped.
 */
#include "formats/XmlText.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlText, EscapesMarkupAndKeepsTheApostrophe)
{
    EXPECT_EQ(kandrel::XmlEscape("a&b \"c\" <d> 'e'"), "a&amp;b &quot;c&quot; &lt;d&gt; 'e'");
    EXPECT_EQ(kandrel::XmlEscape("&lt;"), "&amp;lt;") << "an entity is escaped again";
}

TEST(XmlText, KeepsUtf8ConvertsLatin1AndDropsForbiddenControls)
{
    // In the last case one cut-off sequence makes the whole text Latin-1, so even the complete
    // euro sign is converted byte by byte.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"M\xc3\xbcller", "M\xc3\xbcller"},
        {"M\xfcller", "M\xc3\xbcller"},
        {"a\x01\x1f" "b\tc\n", "ab\tc\n"},
        {"\xe2\x82\xac & \xe2\x82", "\xc3\xa2\xc2\x82\xc2\xac &amp; \xc3\xa2\xc2\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kandrel::XmlText(c.in), c.out) << c.in;
}

} // namespace
