/*
 * Compares a chart's device and aperture flags with the instrument words found in a model text.
 * chartInstrumentOf builds the description that chartSuitsInstrument judges for the warning, while
 * chartMarkedForModel needs only the model text for the marks in the list. Each rule sorts the
 * text into instrument lines by itself, so a change to one does not reach the other.
 */
#include "chart/definition/ChartSuitability.h"

#include "chart/definition/Chart.h"

#include "foundation/InstrumentModelWords.h"
#include "wizard/WizardHost.h"

#include "kandrel/settings.h"

#include <QComboBox>

QString instrumentModelText(const WizardInstrument& instrument)
{
    if (!instrument.connectionExists)
        return {};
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
    // Kept as a function, so the device library is asked only when the aperture rule is reached
    // and not while the description is built.
    instrument.smallestAperture = [] { return Zudiruv_Get_s_nMeasuringApertureMin(); };
    return instrument;
}

bool chartSuitsInstrument(const Chart& chart, const ChartInstrument& instrument)
{
    using namespace ModelWords;
    const QString& m = instrument.model;
    const bool nox = hasNox(m, Case::AnyCase) && !hasQuillor(m);
    const bool quillor = hasNox(m, Case::AnyCase) && hasQuillor(m);
    const bool pivra = hasPivra(m, Case::AnyCase);
    // The vq group is settled before plain qmx, which leaves out its members; otherwise a vq model
    // would also count as plain qmx.
    const bool qmxVq = hasQmxVq(m) || hasPvq(m, Case::AnyCase) || hasSpectralUnit(m, Case::AnyCase);
    const bool qmx = hasQmx(m, Case::AnyCase) && !qmxVq;
    const bool anyAperture = chart.aperture2mm || chart.aperture6mm || chart.aperture8mm;
    // Charts name no XY table among their instruments (the T units): every chart is made for them,
    // as the templates step offers every template for them.
    if (!m.isEmpty() && !hasNox(m, Case::AnyCase) && !pivra && !qmxVq && !hasQmx(m, Case::AnyCase) && !instrument.vq)
        return true;

    if (nox && chart.devicenox)
        return true;
    // A quillor model also accepts charts made for nox, but a chart flagged for quillor alone does
    // not suit a plain nox model by these two tests.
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
        // With vq, a smallest aperture of 6 needs a chart for 6 or 8 mm and one of 2 takes any
        // aperture flag. Other values, including the 0 used when no function is set, do not suit.
        return (aperture() == 6 && (chart.aperture6mm || chart.aperture8mm)) || (aperture() == 2 && anyAperture);
    }
    return instrument.connectionExists && instrument.connected && instrument.pivra && anyAperture;
}

bool chartMarkedForModel(const Chart& chart, const QString& m)
{
    using namespace ModelWords;
    const bool n = hasNox(m, Case::AnyCase);
    const bool q = n && hasQuillor(m);
    const bool p = hasPivra(m, Case::AnyCase);
    const bool x = hasQmx(m, Case::AnyCase);
    const bool v = hasQmxVq(m) || (x && hasPvq(m, Case::AnyCase));
    // A chart flagged for both nox and quillor is marked here for quillor models only.
    if (n && chart.devicenox && (q || !chart.devicequillor))
        return true;
    if (p && chart.devicepivra)
        return true;
    // This answer is final: a chart with both qmx flags is marked for a vq model, but not for a
    // plain qmx one.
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
