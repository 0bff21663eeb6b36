/*
 * Converts between pixel positions and wavelengths, with the formula chosen by model code and fit
 * order. Wavelength evaluates the calibration, and Pixel inverts it by formula or by search,
 * remembering positions for whole tens of nanometres. A remembered position is returned without
 * looking at the coefficients, so the cache is valid only while they stay unchanged.
 */
#include "colour/RawToSpectrum.h"

#include <cmath>
#include <cstdlib>

namespace kandrel {

namespace {

// Units whose linear calibration counts pixels from 1.
bool CountsPixelsFromOne(const char* serial, double firmware)
{
    const long number = serial ? std::strtol(serial, nullptr, 10) : 0;
    return number == 67136311 || number == 67004121 || number == 67004137 || firmware < 105.0;
}

int CacheSlot(double nm)
{
    // Also turns away NaN. 450 nm gives slot 45, while 455 nm has none and is calculated each
    // time.
    if (!(nm >= 0.0 && nm < 800.0))
        return -1;
    const double slot = nm / 10.0;
    return slot == std::floor(slot) ? static_cast<int>(slot) : -1;
}

} // namespace

double WavelengthScale::Wavelength(double x) const
{
    if (modelCode != 50) {
        const double c = x + 1.0;
        return a0 + a1 * c + a2 * c * c;
    }
    if (fitOrder == 1)
        return a0 * x + a1;
    return coef[0] + x * (coef[1] + x * (coef[2] + x * (coef[3] + x * (coef[4] + x * coef[5]))));
}

double WavelengthScale::Pixel(double nm) const
{
    const int slot = CacheSlot(nm);
    if (slot >= 0 && cache && (*cache)[slot] != kUncachedPosition)
        return (*cache)[slot];

    double x = 0.0;
    if (modelCode != 50) {
        if (a2 == 0.0) {
            x = (nm - a0) / a1 - 1.0; // a straight calibration has one root
        } else {
            const double h = -a1 / (2.0 * a2);
            // Takes the smaller root; the final 1 undoes the one-based count used in Wavelength.
            x = h - std::sqrt(a1 * a1 / (4.0 * a2 * a2) - (a0 - nm) / a2) - 1.0;
        }
    } else if (fitOrder == 1) {
        x = (nm - a1) / a0 + (CountsPixelsFromOne(serial, firmware) ? 1.0 : 0.0);
    } else {
        if (Wavelength(0.0) > nm)
            return -1.0;
        // Needs wavelengths that rise with the pixel. For a crossing at 100.256 the loop stops at
        // 101, then steps back by hundredths to 100.25.
        int whole = 0;
        while (whole < 5000 && Wavelength(whole) <= nm)
            ++whole;
        x = whole;
        for (int step = 1; step <= 100 && Wavelength(x) > nm; ++step)
            x = whole - 0.01 * step;
    }
    if (slot >= 0 && cache)
        (*cache)[slot] = x;
    return x;
}

double SensorPosition(double pixel)
{
    // NaN and the -1 that Pixel returns below the scale both end up at 0.
    if (!(pixel > 0.0))
        return 0.0;
    return pixel > 4096.0 ? 4096.0 : pixel;
}

} // namespace kandrel
