/*
 * Decides whether a chart can be measured with an instrument, by searching the lower-case model
 * text for key words and comparing the result with the chart's device and aperture flags.
 * chartInstrumentOf prepares the instrument side. chartSuitsInstrument gives the wide answer,
 * while chartMarkedForModel is stricter about charts marked for a more specific model.
 */
#include "chart/ChartSuitability.h"

#include "chart/Chart.h"

#include "wizard/WizardHost.h"

#include "kandrel/settings.h"

#include <QComboBox>

QString instrumentModelText(const WizardInstrument& instrument)
{
    if (!instrument.connectionExists)
        return {};
    // Lower case is needed because the searches below are case-sensitive and use lower-case words.
    return (instrument.connected ? instrument.modelName : instrument.typeName).toLower();
}

ChartInstrument chartInstrumentOf(const WizardInstrument& connected)
{
    ChartInstrument instrument;
    instrument.model = instrumentModelText(connected);
    instrument.connectionExists = connected.connectionExists;
    instrument.connected = connected.connected;
    instrument.vq = connected.vq;
    instrument.pivra = connected.pivra;
    // Kept as a function so that the library is asked only when a vq Pivra meets a Pivra chart.
    instrument.smallestAperture = [] { return Zudiruv_Get_s_nMeasuringApertureMin(); };
    return instrument;
}

bool chartSuitsInstrument(const Chart& chart, const ChartInstrument& instrument)
{
    const QString& m = instrument.model;
    auto has = [&m](const char* word) { return m.contains(QLatin1String(word)); };
    // A Quillor is recognised by both words, so plain Nox has to exclude it.
    const bool nox = has("nox") && !has("quillor");
    const bool quillor = has("nox") && has("quillor");
    const bool pivra = has("pivra");
    const bool qmxVq = has("qmx vq") || has("pvq ") || has("spectral unit");
    const bool qmx = has("qmx") && !qmxVq;
    const bool anyAperture = chart.aperture2mm || chart.aperture6mm || chart.aperture8mm;

    if (nox && chart.devicenox)
        return true;
    if (quillor && (chart.devicequillor || chart.devicenox))
        return true;
    if (qmx && chart.deviceqmx)
        return true;
    if (qmxVq && (chart.deviceqmx || chart.deviceqmxvq))
        return true;
    if (!pivra || !chart.devicepivra)
        return false;
    if (instrument.vq) {
        auto aperture = [&instrument] { return instrument.smallestAperture ? instrument.smallestAperture() : 0; };
        // With smallest aperture 6, a chart marked only for 2 mm is refused; with 2, any marked
        // aperture will do. A missing function counts as 0 and matches neither.
        return (aperture() == 6 && (chart.aperture6mm || chart.aperture8mm)) || (aperture() == 2 && anyAperture);
    }
    return instrument.connectionExists && instrument.connected && instrument.pivra && anyAperture;
}

bool chartMarkedForModel(const Chart& chart, const QString& m)
{
    const bool n = m.contains(QLatin1String("nox"));
    const bool q = n && m.contains(QLatin1String("quillor"));
    const bool p = m.contains(QLatin1String("pivra"));
    const bool x = m.contains(QLatin1String("qmx"));
    const bool v = m.contains(QLatin1String("qmx vq")) || (x && m.contains(QLatin1String("pvq ")));
    // A chart marked for both Nox and Quillor is refused for a plain Nox model here, though
    // chartSuitsInstrument accepts it.
    if (n && chart.devicenox && (q || !chart.devicequillor))
        return true;
    if (p && chart.devicepivra)
        return true;
    if (x && chart.deviceqmx)
        return v || !chart.deviceqmxvq;
    return v && (chart.deviceqmx || chart.deviceqmxvq);
}

QStringList comboBoxItemDataList(QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemData(i).toString();
    return list;
}
