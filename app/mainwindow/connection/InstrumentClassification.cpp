/*
 * Turns the model text an instrument reports into a device kind, a picture path, a plain name and
 * a firmware number. The functions keep no state: classifyDevice() yields the index that
 * devicePicture() looks up, and firmwareFromText() yields the value that firmwareNumber() makes an
 * integer for version comparisons.
 */
#include "mainwindow/InstrumentClassification.h"

#include "foundation/InstrumentModelWords.h"

#include <cmath>

DeviceKind classifyDevice(const QString& modelText, bool vqSpectralUnit)
{
    using namespace ModelWords;
    const QString& m = modelText;
    if (hasT50(m, Case::Exact))
        return DeviceT50;
    if (hasT40(m, Case::Exact))
        return DeviceT40;
    if (hasPivraName(m, Case::Exact))
        return hasDashVq(m, Case::Exact) ? DevicePivraVq : hasS2(m, Case::Exact) ? DevicePivraS2 : DevicePivra;
    if (hasPivraVq(m, Case::Exact))
        return DevicePivraVq;
    if (vqSpectralUnit)
        return DeviceVqSpectralUnit;
    if (hasQmx(m, Case::Exact))
        return hasPvq(m, Case::Exact) ? DeviceQmxVq : hasS2(m, Case::Exact) ? DeviceQmxS2 : DeviceQmx;
    if (hasT100(m, Case::Exact))
        return DeviceT100;
    if (hasNox(m, Case::Exact))
        return DeviceNox;
    // Tested after the Pivra and QMX words, whose vq variants have kinds of their own.
    if (hasVq(m, Case::Exact))
        return DeviceVq;
    return NoDevice;
}

QString devicePicture(int kind)
{
    // Indexed by DeviceKind, so both must keep the same order. Slot 0 stands for NoDevice, and the
    // range check below keeps its null pointer from being used.
    static const char* const pictures[] = {nullptr, "Zudiruv T40.gif", "Zudiruv T50.gif", "Zudiruv T100.gif",
                                           "Zudiruv Pivra.gif", "Zudiruv Pivra S2.gif", "ZudiruvQMX.gif",
                                           "ZudiruvQMX_S2.gif", "ZudiruvQMXvq.png", "ZudiruvQMXvqSpectralUnit.gif",
                                           "ZudiruvNox.jpg", "ZudiruvNox.jpg", "Zudiruv Pivra vq.png"};
    if (kind < 1 || kind > 12)
        return {};
    return QStringLiteral(":/Devices/Images/Devices/") + QLatin1String(pictures[kind]);
}

QString modelNameFromText(const QString& modelText)
{
    const qsizetype ver = modelText.indexOf(QLatin1String("ver:"));
    if (ver < 0)
        return modelText;
    // The name ends before the separator in front of "ver:" (", " on most units, one blank on some).
    QString name = modelText.left(ver);
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(',')))
        name.chop(1);
    return name;
}

double firmwareFromText(const QString& modelText)
{
    const qsizetype ver = modelText.indexOf(QLatin1String("ver:"));
    const QString after = (ver >= 0 ? modelText.mid(ver + 4) : modelText.mid(3)).trimmed();
    QString number;
    for (const QChar c : after) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(','))
            break;
        number += c;
    }
    // A decimal comma is accepted, so "5,53 x" gives 5.53. Two separators, as in "7.07.1", fail
    // the conversion and give -1.0.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : -1.0;
}

int firmwareNumber(double firmware)
{
    // Rounding instead of truncating keeps 6.28 at 628 even if the product lands slightly below
    // it.
    return firmware < 0 ? 0 : static_cast<int>(std::lround(firmware * 100.0));
}
