/* The save and merge exports that take their names as values, called from plain C as an outside
   program calls them: the header must compile as C and the exports must link. */
#include "kandrel/kandrel.h"

#include <stddef.h>

int SaveNamedFromC(ZudiruvTarget* target, const char* output, const char* reference, int alsoLab, ZudiruvDevice device)
{
    return device ? Zudiruv_SaveTargetNamed_d(target, output, "txt", reference, alsoLab, device)
                  : Zudiruv_SaveTargetNamed(target, output, "txt", reference, alsoLab);
}

int MergeNamedFromC(const char* folder, const char* reference, const char* output, const char* profile,
    char* ciePath, size_t capacity, ZudiruvDevice device)
{
    return device ? Zudiruv_MergeProfileDataNamed_d(folder, reference, output, profile, ciePath, capacity, device)
                  : Zudiruv_MergeProfileDataNamed(folder, reference, output, profile, ciePath, capacity);
}
