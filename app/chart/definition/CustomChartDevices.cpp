/*
 * Translates the words found in a model name into the five device flags of a chart, overwriting
 * whatever flags it had.
 */
#include "chart/definition/CustomChartDevices.h"

#include "chart/definition/Chart.h"
#include "foundation/InstrumentModelWords.h"

void setCustomChartDevices(Chart& chart, const QString& modelName)
{
    using ModelWords::Case;
    const bool qmx = ModelWords::hasQmx(modelName, Case::AnyCase);
    const bool vq = ModelWords::hasQmxVq(modelName) || (qmx && ModelWords::hasPvq(modelName, Case::AnyCase));
    const bool nox = ModelWords::hasNox(modelName, Case::AnyCase);
    // Of the two qmx flags at most one is set, whereas a quillor model sets devicenox as well as
    // devicequillor.
    chart.deviceqmx = qmx && !vq;
    chart.deviceqmxvq = vq;
    chart.devicepivra = ModelWords::hasPivra(modelName, Case::AnyCase);
    chart.devicenox = nox;
    chart.devicequillor = nox && ModelWords::hasQuillor(modelName);
}
