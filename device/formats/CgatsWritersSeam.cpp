// Seam: the CGATS writers replace these stand-ins. Each stand-in writes a one-line marker naming
// the writer, the direction and the target's measurement condition, so the save-as dispatcher
// can be checked for the files it asks for, in their order and condition.
#include "formats/CgatsWriters.h"

#include "formats/ExportText.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace kandrel {

namespace {

// Builds the marker line, such as "SaveTarget_Lab direction=1 condition=2", and returns the result
// of WriteExport. A negative direction leaves that part out, and a null target is written as
// condition -1.
int Marker(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, const char* writer,
           int direction)
{
    ExportText text;
    text.Raw(writer);
    if (direction >= 0)
        text.Append(" direction=%d", direction);
    text.Append(" condition=%d\n", target ? target->Measurement_Condition : -1);
    return WriteExport(device, path, text);
}

} // namespace

// Defines one writer that takes a direction. #name turns the function's own name into the marker
// text, so the two cannot drift apart.
#define KANDREL_DIRECTED_SEAM(name)                                                                   \
    int name(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, int direction)      \
    {                                                                                                \
        return Marker(device, target, path, #name, direction);                                       \
    }
// The same for writers without a direction; the -1 makes Marker leave the direction out.
#define KANDREL_PLAIN_SEAM(name)                                                                      \
    int name(CZudiruvOperations* device, ZudiruvTarget* target, const char* path)                     \
    {                                                                                                \
        return Marker(device, target, path, #name, -1);                                              \
    }

// Each line expands to a full function definition whose signature must match its declaration in
// CgatsWriters.h, or callers of the declared one fail to link.
KANDREL_DIRECTED_SEAM(SaveTarget_Spectral)
KANDREL_DIRECTED_SEAM(SaveTarget_Lab)
KANDREL_DIRECTED_SEAM(SaveTarget_XYZ)
KANDREL_DIRECTED_SEAM(SaveTarget_Density)
KANDREL_PLAIN_SEAM(SaveTarget_Opacity)
KANDREL_PLAIN_SEAM(SaveTarget_Spectral1)
KANDREL_PLAIN_SEAM(SaveTarget_Lab1)
KANDREL_PLAIN_SEAM(SaveTarget_XYZ1)
KANDREL_PLAIN_SEAM(SaveTarget_Density1)
KANDREL_PLAIN_SEAM(SaveTarget_Spectral2)
KANDREL_PLAIN_SEAM(SaveTarget_Lab2)
KANDREL_PLAIN_SEAM(SaveTarget_XYZ2)
KANDREL_PLAIN_SEAM(SaveTarget_Density2)
KANDREL_PLAIN_SEAM(SaveTarget_ADC)
KANDREL_PLAIN_SEAM(SaveTarget_Dark)
KANDREL_PLAIN_SEAM(SaveTarget_White)
KANDREL_PLAIN_SEAM(SaveTarget_ADCWhite)
KANDREL_PLAIN_SEAM(SaveTarget_ADC10)

#undef KANDREL_DIRECTED_SEAM
#undef KANDREL_PLAIN_SEAM

bool FormatCgatsDate(const char* created, char* output)
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    if (!created || !output)
        return false;
    int month = -1;
    // The loop stops at the first full English name that begins the text. No month name is the
    // beginning of another, so the order of the table only serves to give the month number.
    for (int m = 0; m < 12 && month < 0; ++m)
        if (std::strncmp(created, months[m], std::strlen(months[m])) == 0)
            month = m;
    if (month < 0)
        return false;
    std::tm t{};
    int consumed = 0;
    const char* rest = created + std::strlen(months[month]);
    // A blank in the format matches any run of white space, even none, so the two blanks before
    // the hour are accepted. %n does not count as a conversion, hence 4.
    if (std::sscanf(rest, "%d ,%d %d :%d%n", &t.tm_mday, &t.tm_year, &t.tm_hour, &t.tm_min, &consumed) != 4)
        return false;
    // mktime would carry an hour of 25 over into the next day instead of refusing it, so the
    // ranges are tested first.
    if (t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59)
        return false;
    t.tm_mon = month;
    // tm_year counts from 1900, so 2021 becomes 121.
    t.tm_year -= 1900;
    t.tm_isdst = 0;
    if (std::mktime(&t) == static_cast<std::time_t>(-1))
        return false;
    // The seconds are 00, as the text has none. A four-digit year needs 20 bytes with the
    // terminator, and strftime returns 0 if the result does not fit.
    return std::strftime(output, 26, "%Y-%m-%dT%H:%M:%S", &t) > 0;
}

} // namespace kandrel
