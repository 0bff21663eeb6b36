// The instruments a chart described by hand on the output-control and image-quality chart pages is
// taken to be made for: those of the connected model, told by the model words.
#pragma once

#include <QString>

class Chart;

// Sets the five device flags of `chart` from the connected model's name (empty: none connected).
void setCustomChartDevices(Chart& chart, const QString& modelName);
