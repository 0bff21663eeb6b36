// The exported name tables and their getters.
#include "object/NameTables.h"

// s_nIlluminant is a position in this list, so 2 means D65; reordering entries changes what
// existing indexes mean.
const char* const s_pIlluminant[5] = {"A", "C", "D65", "D50", "D55"};
const char* const s_pObserver[2] = {"2", "10"};
const char* const s_pDensityName[5] = {"Status A", "Status M", "Status T", "Status E", "Status I"};
const char* const s_pLightSource[10] = {"LED-B1", "LED-B2",   "LED-B3", "LED-B4", "LED-B5",
                                        "LED-BH1", "LED-RGB1", "LED-V1", "LED-V2", "Custom"};

// An index outside 0 to 4 yields an empty string, not null.
const char* Zudiruv_Get_s_pIlluminant(int index)
{
    return kandrel::TableName(s_pIlluminant, index);
}

const char* Zudiruv_Get_s_pObserver(int index)
{
    return kandrel::TableName(s_pObserver, index);
}

// Takes no index, so the result is the table's first entry, "Status A".
const char* Zudiruv_Get_s_pDensityName(void)
{
    return s_pDensityName[0];
}
