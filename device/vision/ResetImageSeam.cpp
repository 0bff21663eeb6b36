// Seam: camera auto-positioning fills this with the reset of the target's camera section
// (markers -1.0, working path, "Input" and "targetIdentification" folders under it).
#include "object/ZudiruvOperations.h"

int CZudiruvOperations::ResetImage(unsigned char* /*imageSection*/)
{
    return 1;
}
