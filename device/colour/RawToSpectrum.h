// The steps from raw sensor counts to the spectrum of a patch record, as plain functions on the
// record and on the kernel arrays, without a device: the protocol wraps them with its settings.
#pragma once

#include "colour/ArraySizes.h"
#include "kandrel/records.h"

#include <array>
#include <cstdint>

namespace kandrel {

using KernelWeightTable = std::array<std::array<std::int32_t, kKernelTaps>, kWavelengthSlots>;
using KernelSumTable = std::array<std::int32_t, kWavelengthSlots>;
using SlotTable = std::array<double, kWavelengthSlots>;

inline constexpr int kMaxKernelHalfWidth = 8;
inline constexpr int kProcessFirstSlot = 34; // 340 nm
inline constexpr int kProcessLastSlot = 78;  // 780 nm
inline constexpr double kUncachedPosition = -10000.0;

// Pixel <-> wavelength conversion of one instrument: its calibration coefficients, the model
// code and the identity the conversion depends on, with the device's position cache.
struct WavelengthScale {
    int modelCode = 50;
    int fitOrder = 1;
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    const double* coef = nullptr; // six polynomial coefficients c0..c5
    const char* serial = "";
    double firmware = 0.0;      // version x 100
    SlotTable* cache = nullptr; // keyed by wavelength / 10 alone

    double Wavelength(double pixel) const;
    // Sensor position of a wavelength; -1 below pixel 0 for the polynomial calibration.
    double Pixel(double nm) const;
};

// Positions that reach the kernel or an array index: NaN and negatives become 0, far positions
// are limited so that they stay integers.
double SensorPosition(double pixel);

void SubtractDark(ZudiruvData& record, bool noDark);
// Returns the kernel half width N and fills the rows of 340 to 780 nm.
int BuildResamplingKernel(const WavelengthScale& scale, KernelWeightTable& weights, KernelSumTable& sums);
// mode 1: five-point quadratic, 2: adaptive (local Wiener), else a copy. Works on pixels 11-255.
void SmoothPixelRatios(const double* in, double* out, int mode);

struct ResampleSettings {
    int halfWidth = 1;
    int smoothing = 0;
    bool reflection = true;
};
void ResamplePixelRatios(ZudiruvData& record, const WavelengthScale& scale, const KernelWeightTable& weights,
                         KernelSumTable& sums, const ResampleSettings& settings);
void ResampleCounts(ZudiruvData& record, const WavelengthScale& scale, const KernelWeightTable& weights,
                    KernelSumTable& sums, int halfWidth);
void ComputeReflectance(ZudiruvData& record, bool reflection, bool extrapolate, int modelCode);

// First resampled count of 380-780 nm over the amplifier's limit.
bool HasAmplifierOverload(const ZudiruvData& record, int modelCode);

} // namespace kandrel
