/*
 * Turns a measured spectrum into chromaticity and a correlated colour temperature. The spectrum is
 * first divided by the lamp power, then reduced to XYZ and x, y, z, and finally placed between two
 * isotemperature lines.
 */
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

#include <cmath>

namespace kandrel {

int RobertsonTemperature(double u, double v)
{
    double previous = 0.0;
    for (int i = 0; i < kRobertsonLineCount; ++i) {
        const double* line = kRobertsonLines[i];
        const double t = line[3];
        const double d = ((v - line[2]) - t * (u - line[1])) / std::sqrt(1.0 + t * t);
        // A sign change means the point lies between this line and the one before. With distances
        // 0.002 and -0.001 the result sits 0.002 / 0.003, two thirds of the way, towards this line
        // in mired.
        if (i > 0 && previous / d < 0.0) {
            const double m0 = kRobertsonLines[i - 1][0];
            const double mired = m0 + previous / (previous - d) * (line[0] - m0);
            // A point on or next to the zero-mired line has no representable temperature.
            if (!(mired > 1e6 / 2147483647.0))
                return 0;
            return static_cast<int>(1e6 / mired);
        }
        previous = d;
    }
    return 0;
}

int ComputeColourTemperature(int illuminant, int observer, ZudiruvData& record)
{
    double* r = record.Bands + kTableFirstSlot;
    const double* whiteStandard = record.White_Standard + kTableFirstSlot;
    for (int k = 0; k < kTableBands; ++k) {
        // Bands is rewritten in place, so a second call on the same record would divide by the
        // lamp again.
        r[k] /= kLampPercent[k] / 100.0;
        // A record without a white standard (all zero) is taken as a perfect white.
        if (whiteStandard[k] != 0.0)
            r[k] /= whiteStandard[k];
    }
    CalculateXYZ(illuminant, observer, record);
    double sum = record.XYZ[0] + record.XYZ[1] + record.XYZ[2];
    if (sum == 0.0)
        sum = 1e-12;
    const double x = record.XYZ[0] / sum, y = record.XYZ[1] / sum;
    record.xyz[0] = x;
    record.xyz[1] = y;
    record.xyz[2] = record.XYZ[2] / sum;

    // Halved form of u = 4x / (-2x + 12y + 3) and v = 6y / (-2x + 12y + 3).
    const double denominator = -x + 6.0 * y + 1.5;
    const int kelvin = RobertsonTemperature(2.0 * x / denominator, 3.0 * y / denominator);
    record.Colour_Temperature = kelvin;
    return kelvin;
}

} // namespace kandrel
