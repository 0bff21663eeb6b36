/*
 * Formats the version text into the exported 32-byte buffer and returns that same buffer; after
 * the 20-character prefix, 11 characters of version still fit.
 */
#include "kandrelvlt/kandrelvlt.h"
#include "util/CLocaleScope.h"

#include <cstdio>

namespace {
constexpr const char* LibraryVersion = "1.06";
}

extern "C" {

KANDRELVLT_API char s_pDll_VLT_Version[32];

KANDRELVLT_API const char* Zudiruv_Get_s_pDll_VLT_Version(void)
{
    const kandrel::CLocaleScope cLocale;
    std::snprintf(s_pDll_VLT_Version, sizeof s_pDll_VLT_Version, "Kandrelvlt Version: %s", LibraryVersion);
    return s_pDll_VLT_Version;
}

}
