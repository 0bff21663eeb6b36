// Why the references and the tolerance set of an output-control job could not be loaded: the
// program's QC report and the report library report the same codes.
#pragma once

namespace vltcore {

enum JobDataCode {
    Loaded = 0,
    NoJob = 1,
    NoReferenceInformation = 2, // ReferenceType not 1, 2 or 3
    NoToleranceInformation = 3,
    NoMeasurement = 4, // everything but the measurement file: usable before the first measurement
    ReferenceNotLoaded = 5,
    ChartReferenceNotLoaded = 6,
    ChartReferenceSetCount = 7,
    ToleranceNotLoaded = 8,
};

} // namespace vltcore
