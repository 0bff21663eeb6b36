// Constant tables of the colour computation. The observer, illuminant, density and Robertson
// tables are generated at build time from the colorimetry CSV files; the weighting factors,
// white points, L*u*v* whites and the lamp table are fixed here (FixedColourTables.cpp).
#pragma once

namespace kandrel {

inline constexpr int kIlluminantCount = 5; // A, C, D65, D50, D55
inline constexpr int kObserverCount = 2;   // 2 degrees, 10 degrees
inline constexpr int kIlluminantD65 = 2;
inline constexpr int kIlluminantD50 = 3;
inline constexpr int kObserver2 = 0;

inline constexpr int kTableBands = 41;    // 380 to 780 nm in 10 nm steps
inline constexpr int kTableFirstSlot = 38; // band slot (nm / 10) of 380 nm
inline constexpr int kWeightBands = 43;   // 360 to 780 nm in 10 nm steps
inline constexpr int kWeightFirstSlot = 36;

// Status A, M, T, E, I and the visual triple; the record stores them in that order of tables.
inline constexpr int kDensityTables = 6;
inline constexpr int kDensityChannels = kDensityTables * 3;
inline constexpr int kRobertsonLineCount = 31;

// [observer][x, y, z][band], rounded to four decimals.
extern const double kObserverCmf[kObserverCount][3][kTableBands];
// [illuminant][band], 100 at 560 nm.
extern const double kIlluminantSpd[kIlluminantCount][kTableBands];
// [table][red, green, blue filter][band], log10 spectral products with a peak of 5.
extern const double kDensityLogProducts[kDensityTables][3][kTableBands];
// Robertson's isotemperature lines: mired, u, v, slope t.
extern const double kRobertsonLines[kRobertsonLineCount][4];

// Weighting factors for the 2 degree observer, [0] D65, [1] D50; [X, Y, Z][360 to 780 nm].
extern const double kWeights2Degree[2][3][kWeightBands];
// White points [illuminant][observer][Xn, Yn, Zn].
extern const double kWhitePoint[kIlluminantCount][kObserverCount][3];
// White chromaticity u'n, v'n of L*u*v* by illuminant.
extern const double kLuvWhite[kIlluminantCount][2];
// Lamp power in percent, 380 to 780 nm.
extern const double kLampPercent[kTableBands];

} // namespace kandrel
