// Trace texts of the link, sent to the library's debug sink (util/DebugSink.h).
#pragma once

namespace kandrel {

void LinkDebug(const char* text);
// LinkDebug with a printf-style text, cut at 2,000 characters.
void LinkDebugF(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kandrel
