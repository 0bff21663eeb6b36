// Array sizes shared by the colour core and the protocol state that holds its working tables.
#pragma once

#include <cstddef>

namespace kandrel {

inline constexpr std::size_t kWavelengthSlots = 80; // indexed by wavelength / 10 nm
inline constexpr std::size_t kPixelCount = 256;
inline constexpr std::size_t kKernelTaps = 17; // 2 x the largest half width (8) + 1

} // namespace kandrel
