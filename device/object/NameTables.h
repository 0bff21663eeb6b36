// Name tables of the colour settings: s_nIlluminant and s_nObserver (and the target's Illuminant
// and Observer) index them. The tables themselves are exported data (kandrel/library.h).
#pragma once

#include "kandrel/library.h"

namespace kandrel {

// The entry of a table, or "" for an index outside it (indexes come from files and clients).
template <int N>
const char* TableName(const char* const (&table)[N], int index)
{
    return index >= 0 && index < N ? table[index] : "";
}

} // namespace kandrel
