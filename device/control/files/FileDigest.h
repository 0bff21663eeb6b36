// The instrument reports the MD5 of its copy of a file as 32 hexadecimal digits, in either case.
#pragma once

#include <string_view>

namespace kandrel {

// True when `reported` begins with 32 digits equal to the MD5 of the local file.
bool ReportedDigestEquals(std::string_view reported, const char* localPath);

} // namespace kandrel
