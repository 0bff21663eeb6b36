// Stand-in for the library's exported name tables; delete at merge and forward to them.
#include "api/NameTablesSeam.h"

namespace kandrel {

const char* IlluminantName(int index)
{
    static const char* const names[kIlluminantCount] = {"A", "C", "D65", "D50", "D55"};
    return names[index >= 0 && index < kIlluminantCount ? index : 0];
}

const char* ObserverName(int index)
{
    static const char* const names[kObserverCount] = {"2", "10"};
    return names[index >= 0 && index < kObserverCount ? index : 0];
}

} // namespace kandrel
