// Which charts suit the connected instrument: the warning rule when a chart is picked or the
// chart-definition page is left, and the rule that marks charts in the chart list. The two rules
// differ on purpose in several cases (apertures, the quillor line, "spectral unit").
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Chart;
class QComboBox;
struct WizardInstrument;

struct ChartInstrument {
    // Lower case: the model name while connected, else the instrument type name the connection
    // keeps; empty without a connection object.
    QString model;
    bool connectionExists = false;
    bool connected = false;
    bool vq = false;    // connected, and the model holds "-vq"
    bool pivra = false; // connected, and the model holds "pivra"
    // The instrument's smallest measuring aperture in mm; asked at each comparison.
    std::function<int()> smallestAperture;
};

// The model text the chart rules test, in lower case: the model name while an instrument is
// connected, else the instrument type name the connection keeps; empty without a connection object.
QString instrumentModelText(const WizardInstrument& instrument);
// The instrument as the chart rules see it; the aperture is asked of the device library.
ChartInstrument chartInstrumentOf(const WizardInstrument& instrument);

// True when the chart was made for the instrument; no warning is due then.
bool chartSuitsInstrument(const Chart& chart, const ChartInstrument& instrument);
// True when the chart list marks the chart as suiting an instrument of this model text.
bool chartMarkedForModel(const Chart& chart, const QString& model);
// The user-role data of every item of the box, as text, in item order.
QStringList comboBoxItemDataList(QComboBox* box);
