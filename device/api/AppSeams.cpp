// Stand-ins for exports the main program already calls at start-up. The library frame replaces each
// with its full form (device manager, global device instance); until then they keep the contract's
// results so that a client can start.
#include "kandrel/library.h"
#include "kandrel/settings.h"

#include <cstring>

namespace {
char ProgrammVersion[301];
}

extern "C" KANDREL_API int Zudiruv_InitLibrary_d(int /*useGlobalInstance*/)
{
    return 1;
}

extern "C" KANDREL_API int Zudiruv_Set_s_pProgrammVersion(const char* version)
{
    if (!version)
        version = "";
    std::strncpy(ProgrammVersion, version, sizeof ProgrammVersion - 1);
    ProgrammVersion[sizeof ProgrammVersion - 1] = '\0';
    return 1;
}

extern "C" KANDREL_API const char* Zudiruv_Get_s_pSerialNumber2(void)
{
    return "";
}
