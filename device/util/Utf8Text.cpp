/*
 * Converts zero-terminated text between UTF-8 and UTF-16, as string objects or as owned arrays.
 * The two directions treat bad input differently: malformed UTF-8 is decoded with replacement
 * characters and always gives a result, while an unpaired surrogate in UTF-16 rejects the whole
 * text. The array versions build on the same conversions and report failure as null.
 */
#include "util/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace kandrel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `p`, advancing it; malformed input yields the replacement character
// and consumes one byte (overlong forms, surrogates and values above U+10FFFF are malformed).
char32_t DecodeUtf8(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        // The minimum is the smallest code point that needs this many bytes; anything below it is
        // an overlong form. C0 80 decodes to 0, under 0x80, and is refused.
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // Continuation bytes are read through a copy, so every failure return leaves p just after the
    // lead byte and decoding resumes there.
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i, ++q) {
        // The terminating zero is no continuation byte either, so a sequence cut off by the end of
        // the text stops here without reading past it.
        if ((*q & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (*q & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    p = q;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then two groups of 6 bits
        // follow.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::string> StrictUtf8(const char16_t* text)
{
    std::string out;
    for (const char16_t* p = text; *p; ++p) {
        char32_t cp = *p;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Looking at p[1] is within bounds because *p is not the terminator; a high surrogate
            // at the very end sees the zero and fails.
            if (p[1] < 0xDC00 || p[1] > 0xDFFF)
                return std::nullopt;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step below skips
            // the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace

std::u16string Utf8ToWideString(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const char32_t cp = DecodeUtf8(p);
        if (cp >= 0x10000) {
            // The reverse split: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
            // and lower ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string WideToUtf8String(const char16_t* text)
{
    // Null, empty and malformed text all come back as an empty string; WideToUtf8 lets a caller
    // tell empty text from the other two.
    return text ? StrictUtf8(text).value_or(std::string()) : std::string();
}

std::unique_ptr<char16_t[]> Utf8ToWide(const char* text)
{
    if (!text)
        return nullptr;
    const std::u16string wide = Utf8ToWideString(text);
    std::unique_ptr<char16_t[]> copy(new (std::nothrow) char16_t[wide.size() + 1]);
    // The extra element copies the terminator along with the text.
    if (copy)
        std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy.get());
    return copy;
}

std::unique_ptr<char[]> WideToUtf8(const char16_t* text)
{
    if (!text)
        return nullptr;
    const std::optional<std::string> narrow = StrictUtf8(text);
    if (!narrow)
        return nullptr;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[narrow->size() + 1]);
    if (copy)
        std::memcpy(copy.get(), narrow->c_str(), narrow->size() + 1);
    return copy;
}

} // namespace kandrel
