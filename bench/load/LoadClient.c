/* A plain C client of the device library: it loads the library (linked, as a client program is)
 * and asks its version. Built once with the library and once without, to time what the library's
 * loading adds to a process. Before it ends it writes its peak resident memory ("VmHWM:" line) to
 * stderr: the parent's rusage cannot tell it, as a child spawned without copying the parent counts
 * the parent's memory up to its exec. */
#include <stdio.h>
#include <string.h>

#ifdef WITH_KANDREL
#include "kandrel/library.h"
#endif

static void reportPeakMemory(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            fputs(line, stderr);
    if (status)
        fclose(status);
}

int main(void)
{
#ifdef WITH_KANDREL
    const char* version = Zudiruv_Get_s_pDllVersion();
    const int failed = !(version && puts(version) >= 0);
#else
    const int failed = puts("none") < 0;
#endif
    reportPeakMemory();
    return failed;
}
