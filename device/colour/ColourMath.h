// Colour values of a patch record: tristimulus values, CIELAB/CIELUV, densities and the
// correlated colour temperature. Plain functions on the record so they run without a device.
#pragma once

#include "kandrel/records.h"

namespace kandrel {

// Indexes arrive as 8-bit values; only 0-4 (illuminant) and 0-1 (observer) name tables.
bool TakeIlluminantObserver(int illuminant, int observer, int& illuminantIndex, int& observerIndex);

// X, Y, Z of a band array (slot = nm / 10) for valid indexes.
void ComputeTristimulus(int illuminant, int observer, const double* bands, double xyz[3]);

// Writes X, Y, Z of the record and marks indexes 3 to 10, 24 and 25 invalid first.
void CalculateXYZ(int illuminant, int observer, ZudiruvData& record);

// CalculateXYZ, then chromaticity, L*a*b*, C*ab, hab, L*u*v* and dE*ab to the reference.
void ComputeColourValues(int illuminant, int observer, ZudiruvData& record);
// The part of ComputeColourValues that follows from the record's X, Y, Z.
void DeriveColourValues(int illuminant, int observer, ZudiruvData& record);

// The 18 densities of a band array (A, M, T, E, I, visual triple; red, green, blue each),
// rounded to three decimals.
void ComputeDensities(const double* bands, double densities[18]);
// ComputeDensities into the record's density fields. With a factor, status A densities above 2.0
// are scaled by it beyond 2.0 (instruments whose high densities read steep).
void StoreDensities(ZudiruvData& record, const double* highDensityFactorA);

// The colour values and densities of a record for indexes as they arrive (8-bit values); false, and
// the record as it was, when they name no table.
bool ComputeColourValuesAndDensities(int illuminant, int observer, ZudiruvData& record,
                                     const double* highDensityFactorA);

// Robertson's correlated colour temperature of CIE 1960 (u, v); 0 when off the table.
int RobertsonTemperature(double u, double v);

// Converts the spectrum to relative power, computes x, y, z and the colour temperature.
int ComputeColourTemperature(int illuminant, int observer, ZudiruvData& record);

} // namespace kandrel
