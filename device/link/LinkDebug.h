// Trace texts of the link go to the debug-message handler of the global device instance.
#pragma once

namespace kandrel {

// Passes `text` to the global instance's debug-message handler when both exist.
void LinkDebug(const char* text);
// printf-style form; the text is cut at 2,000 characters.
void LinkDebugF(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kandrel
