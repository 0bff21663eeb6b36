/*
 * Escapes in a single pass over the bytes, so an inserted "&" is not escaped again and UTF-8
 * sequences stay intact.
 */
#include "vltcore/XmlText.h"

namespace vltcore {

std::string escapeXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace vltcore
