// Fuzz target of the chart definition files: any bytes, read through Chart::load as a chart
// collection reads each definition of a Targets folder; the files a definition names are resolved
// inside that folder as the chart-definition step resolves them.
#include "QtFuzzHome.h"

#include "chart/definition/Chart.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessora::fuzz;
    startQt();
    Chart chart;
    if (!chart.load(QFileInfo(inputPath("chart.xml", data, size))))
        return 0;
    Chart::fileInFolder(folderPath(), chart.referencefile);
    Chart::fileInFolder(folderPath(), chart.previewfile);
    for (const QString& name : std::as_const(chart.filename))
        Chart::fileInFolder(folderPath(), name);
    return 0;
}
