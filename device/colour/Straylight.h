// Straylight compensation: the neighbourhood method on resampled signals and the matrix method
// (two variants) on pixel counts, with the reader of the instrument's matrix file.
#pragma once

#include <string>
#include <vector>

namespace kandrel {

// s[i] for i = 38 to 78 of a band array, corrected in place in ascending order.
void CompensateNeighbourhood(double* bands, double k1, double k2, double k3);

struct StraylightMatrix {
    int n = 0;
    std::vector<double> values; // n x n, row after row

    double& at(int row, int column) { return values[static_cast<std::size_t>(row) * n + column]; }
    double at(int row, int column) const { return values[static_cast<std::size_t>(row) * n + column]; }
};

inline constexpr int kMatrixLimitVariant0 = 127;
inline constexpr int kMatrixLimitVariant1 = 128;
inline constexpr const char* kDefaultStraylightSerial = "67002009";

// Parses matrix text; variant 0 takes its size from the first line, variant 1 from the rows
// before the first empty line. Returns false when no row is found.
bool ParseStraylightMatrix(const std::string& text, int variant, StraylightMatrix& matrix);

// The default unit's matrix when no measured file is installed.
StraylightMatrix DefaultStraylightMatrix();

// Input y (256 counts, even pixels of variant 0 raised to 1), output o (a copy of the input on entry).
void ApplyMatrixVariant0(const StraylightMatrix& matrix, double* y, double* o, double outOfBandWeight);
// Returns false (o untouched) when the weight lies outside 0.01 to 3.
bool ApplyMatrixVariant1(const StraylightMatrix& matrix, const double* y, double* o, double outOfBandWeight);

} // namespace kandrel
