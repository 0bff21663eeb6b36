#include "api/ErrorReporting.h"
#include "util/CLocaleScope.h"

#include <atomic>

namespace kandrelvlt {
namespace {
std::atomic<VltErrorHandler> InstalledHandler{nullptr};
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

} // namespace kandrelvlt

extern "C" KANDRELVLT_API int Zudiruv_VLT_SetErrorHandler(VltErrorHandler handler)
{
    const kandrel::CLocaleScope cLocale;
    kandrelvlt::InstalledHandler.store(handler);
    return 1;
}
