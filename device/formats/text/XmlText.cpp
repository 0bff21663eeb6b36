/*
 * Makes arbitrary bytes fit for an XML document. XmlText first checks the whole text as UTF-8,
 * then filters and converts it byte by byte, and hands the result to XmlEscape. One invalid
 * sequence therefore switches every high byte of the text to the Latin-1 reading.
 */
#include "formats/XmlText.h"

namespace kandrel {

namespace {

// Length of the UTF-8 sequence at `i`, or 0 when it is not a valid, shortest-form sequence.
size_t Utf8Length(std::string_view s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned min = 0;
    // Collects the code point, six bits per following byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    unsigned value = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, value = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // `min` rejects overlong forms: C0 AF decodes to 0x2F, below 0x80. Surrogates, U+FFFE and
    // U+FFFF are refused because XML 1.0 does not allow them.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE
        || value == 0xFFFF)
        return 0;
    return n;
}

bool IsValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Length(s, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

} // namespace

std::string XmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // Each input character is seen once, so the "&" of an inserted entity is not escaped
        // again; escaping a finished result a second time would do that.
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string XmlText(std::string_view text)
{
    const bool utf8 = IsValidUtf8(text);
    std::string clean;
    clean.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        if (c >= 0x80 && !utf8) {
            // Latin-1 bytes equal their code points, so two UTF-8 bytes suffice: E9 becomes C3 A9.
            clean += static_cast<char>(0xC0 | (c >> 6));
            clean += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            clean += ch;
        }
    }
    return XmlEscape(clean);
}

} // namespace kandrel
