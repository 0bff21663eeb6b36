// Text as XML character data.
#pragma once

#include <string>
#include <string_view>

namespace vltcore {

// "&", "<" and ">" as entity references; everything else unchanged.
std::string escapeXmlText(std::string_view text);

// The text itself when it is valid UTF-8; otherwise the text read as Latin-1, converted to UTF-8, so
// that a document built from it is always well-formed.
std::string validUtf8(std::string_view text);

} // namespace vltcore
