// Fuzz targets of the report library's readers: any input must be read or refused without a crash,
// a leak or a sanitizer report. One source, one target per reader, chosen by KANDRELVLT_READER.
#include "job/Job.h"
#include "reference/ReferenceFile.h"
#include "report/ToleranceSettings.h"
#include "../../support/FuzzInput.h"

#include <cstdint>

using tessora::fuzz::writeInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
#if KANDRELVLT_READER == 1
    kandrelvlt::ensureDeviceLibrary();
    kandrelvlt::Job xmlJob;
    xmlJob.load(writeInput("job.xml", data, size));
    kandrelvlt::Job textJob;
    textJob.load(writeInput("job.txt", data, size));
#elif KANDRELVLT_READER == 2
    kandrelvlt::ToleranceSettings settings(1000.0f);
    settings.load(writeInput("set.xml", data, size));
#elif KANDRELVLT_READER == 3
    kandrelvlt::ReferenceFile reference;
    if (reference.load(writeInput("reference.txt", data, size)))
        for (int i = 0; i < 64; ++i)
            reference.rowForPatch(i % 2 == 0, i, "QUENVARI - Horizontal (right left)");
#elif KANDRELVLT_READER == 4
    kandrelvlt::ReferenceFile measurement;
    measurement.loadCxf(writeInput("measurement.cxf", data, size), "QUENVARI - Horizontal (default)");
    kandrelvlt::ReferenceFile other;
    other.loadCxf(writeInput("measurement.cxf", data, size), "Onyx");
#else
#error "KANDRELVLT_READER names no reader"
#endif
    return 0;
}
