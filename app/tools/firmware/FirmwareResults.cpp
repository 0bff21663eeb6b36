/*
 * Builds the message shown after a firmware update of a network instrument by comparing the
 * versions the package should have installed with those the units report. A unit missing from the
 * expected versions was not in the package; one missing from the actual versions did not answer.
 * The two result functions apply this to different sets of units and set the icon along with the
 * text. unverifiedResult replaces them when no versions can be read back.
 */
#include "tools/FirmwareResults.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    // The fixed context lets these free functions share the translations of ToolFirmwareUpload.
    return QCoreApplication::translate("ToolFirmwareUpload", text);
}

// Functions rather than constants, so each text is translated when it is needed and not before a
// translator is installed.
QString okText() { return tr("OK"); }
QString failText() { return tr("FAIL"); }
QString notUpdatedText() { return tr("not updated"); }
QString notConnectedText() { return tr("not connected"); }

// A unit other than the platform: not in the package, not answering, or at another version.
QString unitStatus(FirmwareUnit unit, const UnitVersions& expected, const UnitVersions& actual,
                   FirmwareResult::Icon& icon)
{
    // Asked first: a unit the package does not contain is no failure, whether it answers or not,
    // and leaves the icon unchanged.
    if (!expected.contains(unit))
        return notUpdatedText();
    if (!actual.contains(unit)) {
        icon = FirmwareResult::Icon::Warning;
        return notConnectedText();
    }
    if (actual.value(unit) != expected.value(unit)) {
        icon = FirmwareResult::Icon::Warning;
        return failText();
    }
    return okText();
}

} // namespace

QString qmxVqResultHeader()
{
    return tr("Zudiruv QMX vq firmware update result:\n");
}

QString pivraVqResultHeader()
{
    return tr("Zudiruv Pivra vq firmware update result:\n");
}

QString unverifiedResult(const QString& header)
{
    return header + tr("No connection to instrument. Unable to verify update installation.\n");
}

// The platform always gets a line, even when it was not updated. Other units get one only if the
// package contains them; the transmission unit also needs transmissionMode, and the sensing unit
// is left out for qlr.
FirmwareResult qmxVqResult(const UnitVersions& expected, const UnitVersions& actual, bool transmissionMode, bool qlr)
{
    FirmwareResult result;
    QString platform = okText();
    if (!expected.contains(Platform)) {
        platform = notUpdatedText();
    } else if (!actual.contains(Platform)) {
        platform = failText();
        result.icon = FirmwareResult::Icon::Critical;
    } else if (actual.value(Platform) != expected.value(Platform)) {
        platform = failText();
        result.icon = FirmwareResult::Icon::Warning;
    }
    const QString spectral = unitStatus(SpectralUnit, expected, actual, result.icon);
    QString transmission;
    if (transmissionMode) {
        // Units that report 6.00 b1 carry the transmission firmware of every later package.
        constexpr FirmwareVersion keptTransmission{6, 0, 1};
        // With 6.1.2 expected and 6.0.1 reported, the unit counts as OK although the versions
        // differ. Any other difference goes through unitStatus and becomes a failure.
        if (expected.contains(TransmissionUnit) && actual.value(TransmissionUnit) == keptTransmission
            && actual.contains(TransmissionUnit))
            transmission = okText();
        else
            transmission = unitStatus(TransmissionUnit, expected, actual, result.icon);
    }
    const QString sensing = qlr ? QString() : unitStatus(SensingUnit, expected, actual, result.icon);

    result.text = qmxVqResultHeader() + tr("Platform") + QStringLiteral(": ") + platform + QLatin1Char('\n');
    // The status is compared as translated text, so a translation of "not updated" must differ
    // from those of the other statuses, or their lines would vanish.
    if (spectral != notUpdatedText())
        result.text += tr("Spectral Unit") + QStringLiteral(": ") + spectral + QLatin1Char('\n');
    if (transmissionMode && transmission != notUpdatedText())
        result.text += tr("Transmission Unit") + QStringLiteral(": ") + transmission + QLatin1Char('\n');
    if (!qlr && sensing != notUpdatedText())
        result.text += tr("Sensing Unit") + QStringLiteral(": ") + sensing;
    return result;
}

// Units absent from the package are skipped, the platform included, so the text may be the header
// alone.
FirmwareResult pivraVqResult(const UnitVersions& expected, const UnitVersions& actual)
{
    struct Line {
        FirmwareUnit unit;
        const char* name;
    };
    // The order here is the order of the lines shown. The macro only marks the names for
    // translation; tr turns them into the current language when a line is written.
    static const Line lines[] = {{Platform, QT_TRANSLATE_NOOP("ToolFirmwareUpload", "Platform")},
                                 {SpectralUnit, QT_TRANSLATE_NOOP("ToolFirmwareUpload", "Spectral Unit")},
                                 {ReflectionUnit, QT_TRANSLATE_NOOP("ToolFirmwareUpload", "Reflection Unit")},
                                 {TransmissionUnit, QT_TRANSLATE_NOOP("ToolFirmwareUpload", "Transmission Unit")}};
    FirmwareResult result;
    result.text = pivraVqResultHeader();
    for (const Line& line : lines) {
        if (!expected.contains(line.unit))
            continue;
        QString status;
        if (!actual.contains(line.unit)) {
            const bool platform = line.unit == Platform;
            // A silent platform is a failure of the whole instrument, while another silent unit
            // may simply not be attached.
            status = platform ? failText() : notConnectedText();
            result.icon = platform ? FirmwareResult::Icon::Critical : FirmwareResult::Icon::Warning;
        } else if (actual.value(line.unit) != expected.value(line.unit)) {
            status = failText();
            result.icon = FirmwareResult::Icon::Warning;
        } else {
            status = okText();
        }
        result.text += tr(line.name) + QStringLiteral(": ") + status;
        // The transmission unit is the last row and ends the text without a line break; a new row
        // after it would need this test changed.
        if (line.unit != TransmissionUnit)
            result.text += QLatin1Char('\n');
    }
    return result;
}
