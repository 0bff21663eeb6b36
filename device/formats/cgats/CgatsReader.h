// Reading a spectrum from any CGATS file through the Little CMS IT8 parser.
#pragma once

#include <lcms2.h>

#include <cstdio>
#include <string>

class CZudiruvOperations;

namespace kandrel {

// What the parser's error handler leaves behind for the reader.
struct It8ErrorRecord {
    int Code = 0;
    std::string Message;
};

// The parser context's log-error handler: keeps the last code and message in the context's record.
void OnIt8Error(cmsContext context, cmsUInt32Number code, const char* message);
// Reads the whole open file and hands it to the IT8 parser; none after a short read (code 5).
cmsHANDLE LoadIt8File(std::FILE* file, cmsContext context);
// Reports 0x1102 with the path and the message.
void ReportReadError(CZudiruvOperations& device, const char* path, const std::string& message);

} // namespace kandrel
