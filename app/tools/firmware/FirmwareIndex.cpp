/*
 * Maps an instrument model to a family, the family to its keys in the firmware index, and reads
 * the values under those keys from the XML file. The mapping runs through one table, so
 * parseFirmwareIndex contains no family-specific code. File names are stored as the index gives
 * them; isPlainFileName is a separate test for the caller to apply.
 */
#include "tools/FirmwareIndex.h"

#include "foundation/Logs.h"
#include "web/SafeXml.h"

#include <QDomDocument>
#include <QFile>

namespace {

struct FamilyRow {
    FirmwareFamily family;
    FirmwareIndexKeys keys;
};

// Keys must be written in lower case, because the parser lowers each tag before comparing. The row
// for Other must stay last: firmwareIndexKeys falls back to the last row.
constexpr FamilyRow familyRows[] = {
    {FirmwareFamily::NoxV2, {"nox_v2_version", "nox_v2", "", "nox_info_v2"}},
    {FirmwareFamily::Nox, {"nox_version", "nox", "", "nox_info"}},
    {FirmwareFamily::VqSpectralUnit, {"qmxvqspectralunit_version", "qmxvqspectralunit", "", "qmxvqspectralunit_info"}},
    {FirmwareFamily::QmxVq, {"qmxvq_version", "qmxvq", "", "qmxvq_info"}},
    {FirmwareFamily::Qmx, {"qmx_version", "qmx", "qmx_bootrom", "qmx_info"}},
    {FirmwareFamily::PivraVq, {"pivravq_version", "pivravq", "", "pivravq_info"}},
    {FirmwareFamily::Pivra, {"pivra_version", "pivra", "pivra_bootrom", "pivra_info"}},
    {FirmwareFamily::Other, {"", "", "", "_"}},
};

bool matches(const QString& tag, const char* key)
{
    // The first-character test makes an empty key match no tag, so a family can leave a key out.
    return *key && tag == QLatin1String(key);
}

} // namespace

// Several flags may be set at once and the first match wins, so the order matters: vq is set for
// every "-vq" model and must come after pvq, yet before pivra. For a nox model, firmware 5.9 gives
// Nox and 6.0 gives NoxV2.
FirmwareFamily firmwareFamily(const FirmwareModel& model)
{
    if (model.nox)
        return model.firmware >= 6.0 ? FirmwareFamily::NoxV2 : FirmwareFamily::Nox;
    if (model.vqSpectralUnit)
        return FirmwareFamily::VqSpectralUnit;
    if (model.pvq)
        return FirmwareFamily::QmxVq;
    if (model.qmx)
        return FirmwareFamily::Qmx;
    if (model.vq)
        return FirmwareFamily::PivraVq;
    if (model.pivra)
        return FirmwareFamily::Pivra;
    return FirmwareFamily::Other;
}

bool isNetworkFamily(FirmwareFamily family)
{
    return family == FirmwareFamily::QmxVq || family == FirmwareFamily::PivraVq;
}

// Not the opposite of isNetworkFamily: NoxV2, Nox and VqSpectralUnit belong to neither group, so
// test for the one that is meant.
bool isSerialFamily(FirmwareFamily family)
{
    return family == FirmwareFamily::Qmx || family == FirmwareFamily::Pivra || family == FirmwareFamily::Other;
}

FirmwareIndexKeys firmwareIndexKeys(FirmwareFamily family)
{
    for (const FamilyRow& row : familyRows)
        if (row.family == family)
            return row.keys;
    return familyRows[std::size(familyRows) - 1].keys;
}

bool isPlainFileName(const QString& name)
{
    // Both kinds of slash are refused on every platform, and the colon too, since "C:name" leads
    // to another drive on Windows.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

// Tags are compared without regard to case, and unknown ones are skipped. When a key occurs more
// than once, the last occurrence wins, also across several lists.
bool parseFirmwareIndex(const QString& path, FirmwareFamily family, FirmwareIndexEntries& entries)
{
    entries.latestVersionText.clear();
    entries.infoText.clear();
    entries.packageSha256.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeErrorLog(QStringLiteral("ToolFirmwareUpload: Cannot open file ") + path);
        return false;
    }
    QDomDocument document;
    if (!SafeXml::read(file.readAll(), document)) {
        writeErrorLog(QStringLiteral("ToolFirmwareUpload: Cannot read file ") + path);
        return false;
    }
    const FirmwareIndexKeys keys = firmwareIndexKeys(family);
    // The package key "qmx", for example, gives "qmx_sha256". Without a package key the checksum
    // key stays empty and is not compared.
    const QString checksumKey = *keys.package ? QLatin1String(keys.package) + QStringLiteral("_sha256") : QString();
    // The document element itself or its children are the "firmwares" lists.
    const QDomElement root = document.documentElement();
    QList<QDomElement> lists;
    if (root.tagName().toLower() == QLatin1String("firmwares"))
        lists << root;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (child.tagName().toLower() == QLatin1String("firmwares"))
            lists << child;
    for (const QDomElement& firmwares : lists) {
        for (QDomElement e = firmwares.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName().toLower();
            const QString text = e.text().trimmed();
            if (matches(tag, keys.package))
                entries.packageFileName = text;
            else if (matches(tag, keys.bootrom))
                entries.bootromFileName = text;
            else if (matches(tag, keys.info))
                entries.infoText = e.text();
            else if (matches(tag, keys.version))
                entries.latestVersionText = text;
            else if (!checksumKey.isEmpty() && tag == checksumKey)
                entries.packageSha256 = text.toLower();
        }
    }
    return true;
}
