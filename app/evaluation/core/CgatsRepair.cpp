/*
 * Mends CGATS text before it is parsed, and trims the set count of a table once it is parsed. The
 * two text functions split the input into lines, rebuild each one into a new string and leave the
 * caller's text alone. The third asks Little CMS cell by cell which declared sets hold data. No
 * state is shared, so each can be called on its own.
 */
#include "evaluationcore/CgatsRepair.h"

#include "evaluationcore/TextUtil.h"

#include <lcms2.h>

#include <array>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string quotedHeaderLine(std::string_view line)
{
    static constexpr std::array<std::string_view, 4> Keywords = {"CREATED", "DESCRIPTOR", "ORIGINATOR",
                                                                 "kMEASUREMENT_SOURCE"};
    if (line.find('"') != std::string_view::npos)
        return std::string(line);
    // A keyword stands first on its line; data lines that merely contain the word stay as they are.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string(line);
    for (std::string_view keyword : Keywords) {
        if (line.substr(start, keyword.size()) != keyword)
            continue;
        // CREATED2 or a bare CREATED stops here: the keyword must be followed by a blank to count.
        std::size_t at = start + keyword.size();
        if (at >= line.size() || !isBlank(line[at]))
            return std::string(line);
        while (at < line.size() && isBlank(line[at]))
            ++at;
        std::size_t end = line.size();
        while (end > at && isBlank(line[end - 1]))
            --end;
        if (end == at)
            return std::string(line);
        // Indentation and the gap after the keyword are kept, so CREATED  May 2020 becomes CREATED
        // "May 2020".
        std::string out(line.substr(0, at));
        out += '"';
        out.append(line.substr(at, end - at));
        out += '"';
        // The closing quote took the place of the first trailing blank.
        if (end < line.size())
            out.append(line.substr(end + 1));
        return out;
    }
    return std::string(line);
}

} // namespace

std::string quoteCgatsHeaderValues(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 64);
    for (const std::string& line : textutil::splitLines(text)) {
        out += quotedHeaderLine(line);
        out += '\n';
    }
    return out;
}

std::string unwrapQuotedCgatsLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const std::string& whole : textutil::splitLines(text)) {
        const std::string_view line = textutil::trim(whole);
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            const std::string_view inner = line.substr(1, line.size() - 2);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                out += inner[i];
                // Skips the second quote of a pair, so "A ""b""" gives A "b"; a lone quote is
                // kept.
                if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
                    ++i;
            }
        } else {
            out.append(line);
        }
        out += '\n';
    }
    return out;
}

int cgatsFilledSets(void* it8, int declared, int columnCount)
{
    const auto filled = [&](int set) {
        for (int column = 0; column < columnCount; ++column)
            if (cmsIT8GetDataRowCol(it8, set, column) != nullptr)
                return true;
        return false;
    };
    // Stops at the last set with a non-null cell, so empty sets before it still count: with data
    // in sets 0 and 4 of 10 declared, the result is 5. With no columns nothing counts as filled
    // and the result is 0.
    while (declared > 0 && !filled(declared - 1))
        --declared;
    return declared;
}
