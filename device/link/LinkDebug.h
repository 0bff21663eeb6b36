// Formatted trace texts of the link; plain texts go to DebugMessage (api/DebugMessage.h) directly.
#pragma once

namespace kandrel {

// DebugMessage with a printf-style text, cut at 2,000 characters.
void LinkDebugF(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kandrel
