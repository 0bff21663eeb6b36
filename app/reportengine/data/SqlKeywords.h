// The SQL keyword lists of the SQL highlighter, one text per list, words separated by one blank.
#pragma once

namespace sqlkeywords {
extern const char* const kPrimary;
extern const char* const kTypes;
extern const char* const kExotic;
} // namespace sqlkeywords
