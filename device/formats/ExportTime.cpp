/*
 * Turns a time stamp into the two local-time texts of export files; both formatters split it into
 * calendar fields through one helper, and the month names come from a fixed table, so they stay
 * English under any locale.
 */
#include "formats/ExportTime.h"

#include <cstdio>

namespace kandrel {

namespace {

// localtime_r fills the caller's own struct, so concurrent calls share no static buffer.
std::tm LocalTime(std::time_t time)
{
    std::tm parts{};
    localtime_r(&time, &parts);
    return parts;
}

} // namespace

std::string FormatCreatedText(std::time_t time)
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const std::tm t = LocalTime(time);
    char text[100];
    std::snprintf(text, sizeof text, "%s %d, %d  %02d:%02d", months[t.tm_mon % 12], t.tm_mday, t.tm_year + 1900,
                  t.tm_hour, t.tm_min);
    return text;
}

std::string FormatIsoLocal(std::time_t time)
{
    const std::tm t = LocalTime(time);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &t);
    return text;
}

} // namespace kandrel
