// Seeded Lab point clouds shared by the hull's tests and benchmark.
#pragma once

#include "gamut/GamutRecords.h"

#include <cmath>
#include <random>
#include <vector>

// Points filling a rough gamut shape: L* 0..100, chroma shrinking towards black and white.
inline std::vector<GamutLab> gamutCloud(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<GamutLab> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double L = 100.0 * unit(random);
        const double chroma = 110.0 * std::sin(L / 100.0 * 3.14159265) * std::sqrt(unit(random)) + 2.0;
        const double hue = 2 * 3.14159265358979 * unit(random);
        points.push_back({L, chroma * std::cos(hue), chroma * std::sin(hue)});
    }
    return points;
}
