/*
 * Keeps one error handler and one note handler for the whole process, as atomics so that setting
 * and reading from different threads do not race. The report functions call the handler passed to
 * them, not the installed one, so replacing it does not affect a caller that already holds one.
 */
#include "api/ErrorReporting.h"
#include "util/CLocaleScope.h"

#include <atomic>
#include <cstdio>

namespace kandrelvlt {
namespace {
std::atomic<VltErrorHandler> InstalledHandler{nullptr};
std::atomic<VltNoteHandler> InstalledNoteHandler{nullptr};
}

VltErrorHandler currentErrorHandler()
{
    return InstalledHandler.load();
}

void reportError(VltErrorHandler handler, const char* text)
{
    if (handler && text)
        handler(text);
}

VltNoteHandler currentNoteHandler()
{
    return InstalledNoteHandler.load();
}

void reportNote(VltNoteHandler handler, const char* text)
{
    if (!text)
        return;
    if (handler) {
        handler(text);
        return;
    }
    // A client that takes no notes still sees them somewhere.
    std::fprintf(stderr, "Kandrelvlt: %s\n", text);
    std::fflush(stderr);
}

} // namespace kandrelvlt

extern "C" KANDRELVLT_API int Zudiruv_VLT_SetErrorHandler(VltErrorHandler handler)
{
    const kandrel::CLocaleScope cLocale;
    // Null removes the handler: errors are then dropped.
    kandrelvlt::InstalledHandler.store(handler);
    return 1;
}

extern "C" KANDRELVLT_API int Zudiruv_VLT_SetNoteHandler(VltNoteHandler handler)
{
    const kandrel::CLocaleScope cLocale;
    kandrelvlt::InstalledNoteHandler.store(handler);
    return 1;
}
