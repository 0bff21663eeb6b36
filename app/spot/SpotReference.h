// The reference colour that the spot panel and its items share: L*, a*, b* of the spot chosen as
// reference, or an L* above 100 while there is none. GUI thread only.
#pragma once

#include <array>

namespace SpotReference {

using Lab = std::array<double, 3>;

// No reference, as it is written.
inline constexpr Lab None = {256.0, 256.0, 256.0};

extern Lab spotReferenceLab;

inline bool isSet() { return spotReferenceLab[0] <= 100.0; }
inline void clear() { spotReferenceLab = None; }

} // namespace SpotReference
