// Text content of the CxF3 files: always well-formed XML in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kandrel {

// Replaces "&", the double quote, "<" and ">" by their entities, in this order; the apostrophe
// stays. The result is meant for element content and double-quoted attribute values.
std::string XmlEscape(std::string_view text);

// A text of the target record made fit for XML: bytes that are not valid UTF-8 are taken as
// Latin-1 (the library's single-byte texts), characters XML 1.0 forbids are dropped, and the
// result is escaped with XmlEscape.
std::string XmlText(std::string_view text);

} // namespace kandrel
