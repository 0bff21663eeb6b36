// Mean, standard deviation and largest colour difference of a set of patches, of its best 90 %
// and of its worst 10 %. The worst tenth is the largest tenth of the differences, rounded, and at
// least one patch once there are two; a single patch is all "best".
#pragma once

#include <vector>

struct DeltaEGroup {
    int count = 0;
    double mean = 0, deviation = 0, maximum = 0; // deviation: of the group's own values (divided by n)
};

struct DeltaESummary {
    DeltaEGroup total, best90, worst10;
};

DeltaESummary summarizeDeltaE(std::vector<double> values);
