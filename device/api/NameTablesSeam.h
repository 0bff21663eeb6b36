// Names of the illuminant and observer settings. Filled by the library's exported name tables
// (s_pIlluminant, s_pObserver); NameTablesSeam.cpp stands in until they land.
#pragma once

namespace kandrel {

inline constexpr int kIlluminantCount = 5; // A, C, D65, D50, D55
inline constexpr int kObserverCount = 2;   // 2, 10 degrees

// The name of index `index`; an index outside the table gives the table's first name.
const char* IlluminantName(int index);
const char* ObserverName(int index);

} // namespace kandrel
