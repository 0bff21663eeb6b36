// Fuzz target of the program's CxF3 reader: any bytes, found as the companion CxF file of a
// measurement and read through TargetUtil::loadCompanionCxf as the measure-target step reads it,
// under a column-first, a row-first and an unknown chart layout; the patches of a loaded file are
// then placed as the evaluation places them.
#include "QtFuzzHome.h"

#include "evaluation/TargetUtil.h"
#include "evaluationcore/ReferenceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessora::fuzz;
    startQt();
    inputPath("measurement.cxf", data, size);
    const QString measurement = folderPath() + QStringLiteral("/measurement.txt");
    for (const char* layout : {"QUENVARI - Horizontal (default)", "QUENVARI - Vertical (right - left)", "unknown layout"}) {
        ReferenceFile reference;
        if (!TargetUtil::loadCompanionCxf(measurement, &reference, QString::fromLatin1(layout)))
            continue;
        reference.channelNames();
        reference.processColorIdLines();
        for (int p = 0; p < 64; ++p) {
            reference.setAtIndex(p, layout);
            reference.setAtLayoutPosition(p, layout);
        }
    }
    return 0;
}
