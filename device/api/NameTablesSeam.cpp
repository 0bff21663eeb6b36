// Seam: the library-wide settings code defines (and exports) these tables; until it lands they
// live here, hidden.
#include "api/NameTables.h"

const char* s_pIlluminant[5] = {"A", "C", "D65", "D50", "D55"};
const char* s_pObserver[2] = {"2", "10"};
