// Whether a measurement can be judged against its job: one reading for each patch of the job's
// chart, and every value of every reading a finite number. A judgement of anything less (a strip of
// half the chart, a NaN that turns every average into NaN) would look like a verdict and is none.
#pragma once

struct ZudiruvTarget;

struct MeasurementFault {
    enum class Kind { None, PatchCount, NotFinite };
    Kind kind = Kind::None;
    int measuredPatches = 0;
    int chartPatches = 0;
    // 1-based, in the order of the record's layout: the first patch holding a value that is no number.
    int patch = 0;

    explicit operator bool() const { return kind != Kind::None; }
};

// `measuredPatches` is how many readings the file held (a file may hold more or fewer than the
// record it was laid into); the record's readings are checked for finite values.
MeasurementFault findMeasurementFault(const ZudiruvTarget& measured, int measuredPatches, int chartPatches);
