/*
 * Answers what kind of instrument is connected and which files, firmware levels and limits go with
 * it. The model tests look for words in the model name or the full model text of
 * currentInstrumentConnection, while the type tests compare the type chosen last and work without
 * a link. Some functions talk to the instrument themselves and read the reply from the library's
 * receive buffer, so they need the link to be free. The file lookups return a path and ask for the
 * download by a signal.
 */
#include "mainwindow/InstrumentModelTests.h"

#include "foundation/Constants.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/Tessora.h"

#include "kandrel/link.h"
#include "kandrel/settings.h"

#include <QFileInfo>

namespace {

// The common gate of the model tests: without a connection object or an open instrument it returns
// null, which makes them false. The pointer is borrowed, as the connection owns the properties.
const InstrumentProperties* connectedProperties()
{
    const InstrumentConnection* connection = currentInstrumentConnection;
    return connection && connection->connected ? connection->properties.get() : nullptr;
}

// A word test of the connected instrument's model name, or of its full model text.
bool modelNameHolds(bool (*test)(const QString&))
{
    const InstrumentProperties* p = connectedProperties();
    return p && test(p->modelName);
}

bool fullModelTextHolds(bool (*test)(const QString&))
{
    const InstrumentProperties* p = connectedProperties();
    return p && test(p->fullModelText);
}

bool anyCaseQmx(const QString& model) { return ModelWords::hasQmx(model, ModelWords::Case::AnyCase); }
bool anyCasePivra(const QString& model) { return ModelWords::hasPivra(model, ModelWords::Case::AnyCase); }
bool anyCaseNox(const QString& model) { return ModelWords::hasNox(model, ModelWords::Case::AnyCase); }
bool anyCaseVq(const QString& model) { return ModelWords::hasVq(model, ModelWords::Case::AnyCase); }
bool anyCaseDashVq(const QString& model) { return ModelWords::hasDashVq(model, ModelWords::Case::AnyCase); }
bool anyCasePvq(const QString& text) { return ModelWords::hasPvq(text, ModelWords::Case::AnyCase); }

// The first three characters of a version without its dots, as a number ("7.07.1" gives 707).
int versionNumber(const QString& version)
{
    // "6.3.1" gives 631 and "1.0.6" gives 106. An empty version or "NC" gives 0, which is below
    // each required level.
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    return digits.left(3).toInt();
}

bool typeIs(const QString& name)
{
    const InstrumentConnection* connection = currentInstrumentConnection;
    return connection && connection->instrumentTypeName == name;
}

// Unit firmware from which a pvq unit offers the camera's positioning options.
constexpr int kPositioningPlatform = 631;
// Both limits are in the form versionNumber() returns, so 106 stands for version 1.0.6.
constexpr int kPositioningSensingUnit = 106;
// Widths of the transmission reference areas, mm.
constexpr double kPvqTransmissionWidth = 265.0;
constexpr double kQmxTransmissionWidth = 235.0;
// Calibration frequencies of the high-speed calibration.
constexpr int kTableHighSpeedFrequency = 10;
constexpr int kHighSpeedFrequency = 1000;

} // namespace

const char* const kTypeNoxQuillor = "Zudiruvnox Quillor";
const char* const kTypeNox = "Zudiruvnox";
const char* const kTypeQmx = "Zudiruv QMX";
const char* const kTypePivraS2 = "Zudiruv Pivra S2";

bool isTypeQmx() { return typeIs(QLatin1String(kTypeQmx)); }
// Compares with the same constant that onInstrumentConnected() stores as the model name of a
// connected pvq unit.
bool isTypeQmxVq() { return typeIs(Constants::QmxVqDisplayName); }
bool isTypeNox() { return typeIs(QLatin1String(kTypeNox)); }
bool isTypeNoxQuillor() { return typeIs(QLatin1String(kTypeNoxQuillor)); }
bool isTypePivraS2() { return typeIs(QLatin1String(kTypePivraS2)); }

bool isPivraInstrument() { return modelNameHolds(anyCasePivra); }
// Needs the word with its dash, unlike isVqNonQmxInstrument(), which accepts the plain vq word but
// excludes QMX names.
bool isVqInstrument() { return modelNameHolds(anyCaseDashVq); }
bool isQmxInstrument() { return modelNameHolds(anyCaseQmx); }
// The pvq word is looked for in the full text because the model name of such a unit is replaced by
// a display name. Each pvq unit is therefore also a QMX unit, and code that tells them apart has
// to ask for pvq first.
bool isPvqInstrument() { return isQmxInstrument() && fullModelTextHolds(anyCasePvq); }
bool isQlrInstrument() { return isPvqInstrument() && fullModelTextHolds(ModelWords::hasQlr); }
bool isVqSpectralUnit() { return fullModelTextHolds(ModelWords::namesVqSpectralUnit); }
bool isNoxInstrument() { return modelNameHolds(anyCaseNox); }
bool isNoxQuillorInstrument() { return isNoxInstrument() && fullModelTextHolds(ModelWords::hasQuillor); }
bool isVqNonQmxInstrument() { return !isQmxInstrument() && modelNameHolds(anyCaseVq); }

bool isTcpConnection()
{
    const InstrumentConnection* connection = currentInstrumentConnection;
    if (!connection)
        return false;
    // A port argument rules out the network even if TCP is enabled in the settings.
    if (connection->mainWindow && !connection->mainWindow->commandLine().port.isEmpty())
        return false;
    // The address is filled from the command line by start(), so before the first attempt only the
    // setting counts.
    return Settings::value(Settings::TcpIpEnable).toBool() || !connection->ipAddress.isEmpty();
}

bool checkGvCommand()
{
    // The pvq test comes first, so the command is not sent to other instruments.
    if (!isPvqInstrument() || !Zudiruv_SendString("GV\r"))
        return false;
    Zudiruv_WaitFor(2, 0);
    return !QString::fromLatin1(Zudiruv_Get_s_RxBuffer()).contains(QLatin1String("ERROR 1"));
}

bool hasNewReferenceWhiteSwitch()
{
    // The device library does not report the switch type yet (Zudiruv_GetReferenceWhiteSwitchType);
    // until it does, no instrument counts as having the new switch.
    const int switchType = 0;
    if (!isPvqInstrument() || switchType != 2)
        return false;
    const QMap<QString, QString> units = readUnitFirmwareVersions();
    return versionNumber(units.value(QStringLiteral("Platform"))) >= 706
           && versionNumber(units.value(QStringLiteral("SpectralUnit"))) >= 707;
}

bool isNotQmxS2BasicOrVq()
{
    const InstrumentProperties* p = connectedProperties();
    // With nothing connected the answer is true, the opposite of the model tests, so a caller
    // cannot take true as a sign of a connected unit.
    if (!p)
        return true;
    const QString& name = p->modelName;
    using ModelWords::Case;
    // A QMX S2 is excluded only together with the ktx or basic word; a plain S2 goes on to the pvq
    // and spectral unit tests.
    if (ModelWords::hasQmx(name, Case::Exact) && ModelWords::hasS2(name, Case::Exact)
        && (ModelWords::hasKtx(name, Case::Exact) || ModelWords::hasBasic(name, Case::Exact)))
        return false;
    return !isPvqInstrument() && !isVqSpectralUnit();
}

QString getInstrumentConfigurationFile(bool* found, bool acceptUserInteraction)
{
    InstrumentConnection* connection = currentInstrumentConnection;
    QString primaryName;
    QString modelName;
    const QString module = QString::fromLatin1(Zudiruv_Get_s_pModulNumber());
    if (connection && connection->connectedAtLastEnd && !module.isEmpty()) {
        // The module number names a file: it keeps only what a file name may hold.
        const QString safeModule = Utils::InstrumentTextForFileName(module);
        // A module "12" on a QMX gives ini12.txt as the primary name and ini12-QMX.txt as the
        // model name. Other models than QMX and Pivra have the primary name alone.
        const QString base = QStringLiteral("ini") + safeModule;
        const QString model = deviceModelText();
        if (ModelWords::hasQmx(model, ModelWords::Case::AnyCase))
            modelName = base + QStringLiteral("-QMX.txt");
        else if (ModelWords::hasPivra(model, ModelWords::Case::AnyCase))
            modelName = base + QStringLiteral("-Pivra.txt");
        primaryName = base + QStringLiteral(".txt");
    }
    // This early return leaves *found unwritten, so the caller has to initialise it. Past this
    // point the connection is known to exist, since the primary name is only set with one.
    if (primaryName.isEmpty())
        return {};
    const QString folder = Utils::GetConfigFilesFolder();
    const QString primaryPath = folder + QLatin1Char('/') + primaryName;
    const QString modelPath = modelName.isEmpty() ? QString() : folder + QLatin1Char('/') + modelName;
    const bool primaryExists = QFileInfo::exists(primaryPath);
    const bool modelExists = !modelPath.isEmpty() && QFileInfo::exists(modelPath);
    if (found)
        *found = primaryExists || modelExists;
    // The primary file wins when both exist. When neither does, both names are requested and the
    // primary path is returned, although the file may not be there yet.
    if (primaryExists)
        return primaryPath;
    if (modelExists)
        return modelPath;
    emit connection->downloadConfiguration(primaryName, acceptUserInteraction, false);
    if (!modelName.isEmpty())
        emit connection->downloadConfiguration(modelName, acceptUserInteraction, false);
    return primaryPath;
}

QString getServiceReportReferenceFile()
{
    InstrumentConnection* connection = currentInstrumentConnection;
    if (!connection || !connection->connected)
        return {};
    QString key;
    // The order matters: a Pivra with the dashed vq word must not get the plain Pivra key, and pvq
    // has to come before QMX because a pvq unit passes both tests.
    if (isPivraInstrument() && !isVqInstrument())
        key = QStringLiteral("ZudiruvPivra");
    else if (isVqInstrument())
        key = QStringLiteral("ZudiruvPivravq");
    else if (isPvqInstrument())
        key = QStringLiteral("ZudiruvQMXvq");
    else if (isQmxInstrument())
        key = QStringLiteral("ZudiruvQMX");
    else if (isNoxInstrument())
        key = QStringLiteral("Zudiruvnox");
    if (key.isEmpty())
        return {};
    const QString name = Constants::ServiceReportReferencePrefix + key + QStringLiteral(".csv");
    // Requested on each call, whether or not the file already exists, and without user
    // interaction.
    emit connection->downloadConfiguration(name, false, true);
    return Utils::GetConfigFilesFolder() + QLatin1Char('/') + name;
}

QMap<QString, QString> parseUnitFirmwareVersions(const QString& reply)
{
    QMap<QString, QString> versions;
    // Each line describes one unit: "Spectral Unit ver:7.07.1 x" gives "7.07.1" under
    // "SpectralUnit". Lines that name none of the four units are dropped.
    for (const QString& line : reply.split(QLatin1Char('\r'))) {
        const qsizetype ver = line.indexOf(QLatin1String("ver:"));
        const QString rest = ver >= 0 ? line.mid(ver + 4) : line.mid(3);
        // value(0) yields an empty string when nothing follows, where indexing an empty list would
        // be out of range.
        const QString version = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
        const QString lower = line.toLower();
        const bool notConnected = lower.contains(QLatin1String("not connected"));
        if (lower.contains(QLatin1String("platform")))
            versions[QStringLiteral("Platform")] = version;
        else if (lower.contains(QLatin1String("spectral unit")))
            versions[QStringLiteral("SpectralUnit")] = notConnected ? QStringLiteral("NC") : version;
        else if (lower.contains(QLatin1String("transmission unit")))
            versions[QStringLiteral("TransmissionUnit")] = notConnected ? QStringLiteral("NC") : version;
        else if (lower.contains(QLatin1String("sensing unit")))
            versions[QStringLiteral("SensingUnit")] = notConnected ? QStringLiteral("NC") : version;
    }
    return versions;
}

QMap<QString, QString> readUnitFirmwareVersions()
{
    // Other instruments and a failed command both give an empty map. positioningFirmwareOf() reads
    // the missing versions as 0 and reports Outdated.
    if (!isPvqInstrument() || Zudiruv_SendCommand("GIV\r") != 1)
        return {};
    return parseUnitFirmwareVersions(QString::fromLatin1(Zudiruv_Get_s_RxBuffer()));
}

PositioningFirmware positioningFirmwareOf(const QMap<QString, QString>& units)
{
    const QString sensing = units.value(QStringLiteral("SensingUnit"));
    // Checked before the numbers, because "NC" would count as version 0 and make a detached unit
    // look outdated.
    if (sensing == QLatin1String("NC"))
        return PositioningFirmware::SensingUnitDetached;
    // Both units must be recent enough: platform 6.3.1 with sensing unit 1.0.6 is Ready, while
    // platform 6.3.0 (630) is Outdated whatever the sensing unit has.
    if (versionNumber(units.value(QStringLiteral("Platform"))) >= kPositioningPlatform
        && versionNumber(sensing) >= kPositioningSensingUnit)
        return PositioningFirmware::Ready;
    return PositioningFirmware::Outdated;
}

PositioningFirmware positioningFirmware()
{
    if (!isPvqInstrument())
        return PositioningFirmware::NoPvqUnit;
    return positioningFirmwareOf(readUnitFirmwareVersions());
}

double transmissionReferenceWidth()
{
    // Asked before the QMX test, which a connected pvq unit passes too and which would give the
    // narrower width.
    if (isPvqInstrument() || isTypeQmxVq())
        return kPvqTransmissionWidth;
    if (isQmxInstrument() || isTypeQmx())
        return kQmxTransmissionWidth;
    return 0.0;
}

int highSpeedCalibrationFrequency()
{
    // The T40 and the Pivra without the dashed vq word use the low frequency; everything else gets
    // the high one.
    return ModelWords::hasT40(deviceModelText(), ModelWords::Case::Exact) || (isPivraInstrument() && !isVqInstrument())
               ? kTableHighSpeedFrequency
               : kHighSpeedFrequency;
}
