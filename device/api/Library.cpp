#include "kandrel/library.h"

#include <cstdio>

namespace {
char VersionText[300];
}

extern "C" KANDREL_API const char* Zudiruv_Get_s_pDllVersion(void)
{
    if (!VersionText[0])
        std::snprintf(VersionText, sizeof VersionText, "Kandrel Version: %s", "5.45");
    return VersionText;
}
