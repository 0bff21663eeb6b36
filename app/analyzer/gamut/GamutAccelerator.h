// A binary space partition of the sphere of directions over the hull's triangles, split along
// their edge planes, so that a radial lookup looks at a few triangles instead of all.
#pragma once

#include "gamut/GamutRecords.h"

#include <list>
#include <memory>
#include <vector>

class GamutAccelerator {
public:
    explicit GamutAccelerator(const std::list<GamutTriangle>& triangles);
    ~GamutAccelerator();

    // The triangle the exhaustive scan would pick, or nullptr when the partition cannot tell (the
    // direction lies in no triangle's cone); the caller then scans every triangle.
    const GamutTriangle* find(const GamutLab& direction) const;

    // The exhaustive rule over any set in list order: the smallest largest-edge-plane value wins,
    // ties keep the first. `value` receives the winner's value.
    template <class Range, class Get>
    static const GamutTriangle* pick(const Range& range, Get get, const GamutLab& direction, double& value);

private:
    struct Node;
    std::unique_ptr<Node> build(std::vector<int> members, int depth);

    std::vector<const GamutTriangle*> ordered_;
    std::unique_ptr<Node> root_;
};

template <class Range, class Get>
const GamutTriangle* GamutAccelerator::pick(const Range& range, Get get, const GamutLab& direction, double& value)
{
    const GamutTriangle* best = nullptr;
    for (const auto& item : range) {
        const GamutTriangle* t = get(item);
        double largest = -1e300;
        for (const GamutPlane& p : t->edgePlanes)
            largest = std::max(largest, p[0] * direction[0] + p[1] * direction[1] + p[2] * direction[2] + p[3]);
        if (!best || largest < value) {
            best = t;
            value = largest;
        }
    }
    return best;
}
