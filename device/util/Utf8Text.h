// Conversions between UTF-8 and UTF-16 texts. Paths stay UTF-8 on this platform (the file helpers
// take them as they are); the UTF-16 forms serve callers that hand texts to UTF-16 interfaces.
#pragma once

#include <memory>
#include <string>

namespace kandrel {

// Invalid UTF-8 becomes the replacement character U+FFFD. Null for a null text.
std::unique_ptr<char16_t[]> Utf8ToWide(const char* text);
// Strict: an unpaired surrogate makes it fail (null).
std::unique_ptr<char[]> WideToUtf8(const char16_t* text);
std::u16string Utf8ToWideString(const char* text);
// Empty when the text cannot be converted.
std::string WideToUtf8String(const char16_t* text);

} // namespace kandrel
