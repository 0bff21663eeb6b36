// Text as XML character data.
#pragma once

#include <string>
#include <string_view>

namespace vltcore {

// "&", "<" and ">" as entity references; everything else unchanged.
std::string escapeXmlText(std::string_view text);

} // namespace vltcore
