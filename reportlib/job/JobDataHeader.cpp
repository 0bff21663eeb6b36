/*
 * Builds the header text that goes above a job's target text, one tagged line per property. Each
 * name is stripped of line breaks and checked, and each value is stripped and then escaped. A
 * property with an unusable name is dropped without a message and the rest go on.
 */
#include "job/JobDataHeader.h"

#include "vltcore/XmlText.h"

namespace kandrelvlt {
namespace {

// The device library ends the header at the first line holding this word.
constexpr std::string_view VersionKey = "Zudiruv_xy_version";

// Bytes from 0x80 up are accepted, so names with UTF-8 letters pass without being decoded.
bool isNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// The replacement no longer holds the word, so searching again from the same place moves on to the
// next occurrence and the loop ends.
std::string escapedValue(std::string_view text)
{
    std::string out = vltcore::escapeXmlText(text);
    // The word would end the header; its underscores become character references.
    for (std::size_t at = out.find(VersionKey); at != std::string::npos; at = out.find(VersionKey, at))
        out.replace(at, VersionKey.size(), "Zudiruv&#95;xy&#95;version");
    return out;
}

} // namespace

bool isXmlName(std::string_view name)
{
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name.front())))
        return false;
    for (char c : name)
        if (!isNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string jobDataHeader(const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string header;
    for (const auto& [rawName, rawValue] : properties) {
        const std::string name = withoutLineBreaks(rawName);
        // A name cannot carry character references, so one that holds the version word is left out
        // instead of being escaped.
        if (!isXmlName(name) || name.find(VersionKey) != std::string::npos)
            continue;
        // Line breaks go first: a value split as "Zudiruv_xy_" and "version" joins into the
        // version word only then, and the escaping has to see it.
        header.append("<").append(name).append(">").append(escapedValue(withoutLineBreaks(rawValue)));
        header.append("</").append(name).append(">\n");
    }
    return header;
}

} // namespace kandrelvlt
