// Planes through three points, as the hull's triangles keep them.
#pragma once

#include "gamut/GamutRecords.h"

#include <cmath>

// A normal shorter than 1e-10 (a degenerate triangle) is kept as it is, and the constant too.
inline void gamutPlaneThrough(const GamutLab& p0, const GamutLab& p1, const GamutLab& p2, GamutPlane& plane)
{
    const GamutLab u{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const GamutLab w{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    GamutLab n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length >= 1e-10) {
        for (double& c : n)
            c /= length;
        plane[3] = -(n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]);
    }
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
}

inline double gamutPlaneValue(const GamutPlane& plane, const GamutLab& p)
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}
