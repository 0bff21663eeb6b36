// Per-target measurement records of line and target measuring: one table per column (plus one),
// each with a record block per x repeat holding the y repeats.
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/PrivateHeap.h"

#include <algorithm>

// Builds zeroed records addressed as MeasurementBuffers[column][x][y]. Returns 1, or 0 for a null
// target or when an allocation fails, which is also reported as NoMemory.
int CMeasuringProtocol::AllocMeasurementBuffers(const ZudiruvTarget* target)
{
    if (!target)
        return 0;
    if (nMeasColumns > 0 && nMeasRepeatX > 0 && nMeasRepeatY > 0)
        FreeMeasurementBuffers(nMeasColumns, nMeasRepeatX);
    else if (bMeasurementHeap)
        FreeMeasurementBuffers(target->Alloc_Columns + 1, target->Number_of_Measurements_per_Patch_x);
    // Each dimension is held to at least 1: Alloc_Columns 10 gives 11 tables, and a repeat count
    // of 0 still gives one record.
    nMeasColumns = std::max(1, target->Alloc_Columns + 1);
    nMeasRepeatX = std::max(1, target->Number_of_Measurements_per_Patch_x);
    nMeasRepeatY = std::max(1, target->Number_of_Measurements_per_Patch_y);
    // Set before the first allocation, so that after a failure halfway FreeMeasurementBuffers
    // still releases the part already built.
    bMeasurementHeap = true;

    bool ok = kandrel::AllocateZeroed(MeasurementBuffers, static_cast<std::size_t>(nMeasColumns));
    for (std::size_t c = 0; ok && c < MeasurementBuffers.size(); ++c) {
        ok = kandrel::AllocateZeroed(MeasurementBuffers[c], static_cast<std::size_t>(nMeasRepeatX));
        for (std::size_t x = 0; ok && x < MeasurementBuffers[c].size(); ++x)
            ok = kandrel::AllocateZeroed(MeasurementBuffers[c][x], static_cast<std::size_t>(nMeasRepeatY));
    }
    if (!ok) {
        kandrel::Report(*this, kandrel::err::NoMemory);
        return 0;
    }
    return 1;
}

// Both arguments are ignored, since the whole nested table goes at once. A second call finds the
// flag cleared and returns 0.
int CMeasuringProtocol::FreeMeasurementBuffers(int, int)
{
    if (!bMeasurementHeap)
        return 0;
    kandrel::Release(MeasurementBuffers);
    bMeasurementHeap = false;
    nMeasColumns = nMeasRepeatX = nMeasRepeatY = 0;
    return 1;
}
