/* A plain C client of the device library: it loads the library (linked, as a client program is)
 * and asks its version. Built once with the library and once without, to time what the library's
 * loading adds to a process. */
#include <stdio.h>

#ifdef WITH_KANDREL
#include "kandrel/library.h"
#endif

int main(void)
{
#ifdef WITH_KANDREL
    const char* version = Zudiruv_Get_s_pDllVersion();
    return version && puts(version) >= 0 ? 0 : 1;
#else
    return puts("none") >= 0 ? 0 : 1;
#endif
}
