#include "evaluation/HandTypedSpot.h"

#include <lcms2.h>

#include <cmath>

namespace HandTypedSpot {

namespace {

// White points (Y = 100) of the illuminants for the 2 and 10 degree observers (ASTM E308).
constexpr double kWhite[2][5][3] = {
    {{109.850, 100.0, 35.585}, {98.074, 100.0, 118.232}, {95.047, 100.0, 108.883}, {96.422, 100.0, 82.521},
     {95.682, 100.0, 92.149}},
    {{111.144, 100.0, 35.200}, {97.285, 100.0, 116.145}, {94.811, 100.0, 107.304}, {96.720, 100.0, 81.427},
     {95.799, 100.0, 90.926}},
};

} // namespace

void setLab(ZudiruvData& r, double L, double a, double b, int illuminant, int observer)
{
    r.Lab_L = L;
    r.Lab_a = a;
    r.Lab_b = b;
    const double* white = kWhite[observer == 1 ? 1 : 0][illuminant >= 0 && illuminant < 5 ? illuminant : 3];
    const cmsCIEXYZ whitePoint{white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    const cmsCIELab lab{L, a, b};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(&whitePoint, &xyz, &lab);
    r.XYZ[0] = xyz.X * 100.0;
    r.XYZ[1] = xyz.Y * 100.0;
    r.XYZ[2] = xyz.Z * 100.0;
    const double sum = r.XYZ[0] + r.XYZ[1] + r.XYZ[2];
    for (int k = 0; k < 3; ++k)
        r.xyz[k] = sum > 0.0 ? r.XYZ[k] / sum : 0.0;

    cmsCIELCh lch;
    cmsLab2LCh(&lch, &lab);
    r.LCh_C = lch.C;
    r.LCh_h = lch.h;

    const auto uv = [](const double* t, double& u, double& v) {
        const double d = t[0] + 15.0 * t[1] + 3.0 * t[2];
        u = d > 0.0 ? 4.0 * t[0] / d : 0.0;
        v = d > 0.0 ? 9.0 * t[1] / d : 0.0;
    };
    double u = 0.0, v = 0.0, un = 0.0, vn = 0.0;
    uv(r.XYZ, u, v);
    uv(white, un, vn);
    r.Luv_u = 13.0 * L * (u - un);
    r.Luv_v = 13.0 * L * (v - vn);
}

bool hasSpectrum(const ZudiruvData& record)
{
    for (const double value : record.Spectrum)
        if (value != 0.0)
            return true;
    return false;
}

} // namespace HandTypedSpot
