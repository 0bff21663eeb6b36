// Stand-in for the colour maths of the measuring code; delete at merge.
#include "api/ZudiruvOperations.h"

void CZudiruvOperations::CalculateColorVal(int /*illuminant*/, int /*observer*/) {}
