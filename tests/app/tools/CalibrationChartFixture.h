// The sensing-unit calibration chart that the calibration tool's chart page lists first: a standard
// template of the calibration category and the chart of 18 x 12 patches on 180 x 120 mm. Header-only.
#pragma once

#include "../chart/WizardEndToEnd.h"

#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"

inline bool layCalibrationChart(const QString& name)
{
    const bool laid = endtoend::write(Utils::GetDataFolder() + "/StandardTemplates/" + name + ".xml",
                                      "<StandardTemplate><Category>Sensing Unit Calibration</Category></StandardTemplate>")
        && endtoend::write(Utils::GetTargetsFolder(Utils::SecondChartKind) + "/" + name + ".xml",
                           "<settings><patchesx>18</patchesx><patchesy>12</patchesy><numberofpatches>216</numberofpatches>"
                           "<numberofpages>1</numberofpages><patchsizex>10000</patchsizex><patchsizey>10000</patchsizey>"
                           "<targetsize.x>180000</targetsize.x><targetsize.y>120000</targetsize.y></settings>");
    // The chart's category comes from the standard templates, read again here.
    loadTemplateLists(TemplateLists::instance());
    return laid;
}
