#include "nox/UnitReceipts.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Beside the Measurements folder, where no measurement list looks, and not hidden, so that deleting
// a unit's mirror takes it too.
const QString FileName = QStringLiteral("/../unit-files-received.txt");

// Far beyond what years of measurements on one unit leave; a larger file is no receipt file.
constexpr qint64 MaxBytes = 16 * 1024 * 1024;

bool sameFile(const QString& name, const QString& md5, const QString& otherName, const QString& otherMd5)
{
    return name.compare(otherName, Qt::CaseInsensitive) == 0 && md5.compare(otherMd5, Qt::CaseInsensitive) == 0;
}

// Tabs and line ends would break the record's lines (unit names hold none: they are refused before).
QString oneField(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

UnitReceipts::UnitReceipts(const QString& measurementsFolder)
    : folder_(measurementsFolder)
    , path_(QDir::cleanPath(measurementsFolder + FileName))
{
    QFile file(path_);
    if (file.size() > MaxBytes || !file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() == 3 && fields[0].size() == 32 && !fields[1].isEmpty() && !fields[2].isEmpty())
            receipts_.append({fields[0], fields[1], fields[2]});
        // A refusal: four fields, the second (a local base name) empty; older readers pass over it.
        else if (fields.size() == 4 && fields[0].size() == 32 && fields[1].isEmpty() && !fields[2].isEmpty())
            refusals_.append({fields[0], fields[2], fields[3]});
    }
}

QString UnitReceipts::storedAs(const QString& unitName, const QString& md5) const
{
    for (const Receipt& receipt : receipts_)
        if (sameFile(receipt.unitName, receipt.md5, unitName, md5))
            return receipt.localStem;
    return {};
}

bool UnitReceipts::refused(const QString& unitName, const QString& md5) const
{
    return std::any_of(refusals_.cbegin(), refusals_.cend(), [&](const Refusal& refusal) {
        return sameFile(refusal.unitName, refusal.md5, unitName, md5);
    });
}

bool UnitReceipts::noteRefused(const QString& unitName, const QString& md5, const QString& reason)
{
    if (md5.size() != 32 || refused(unitName, md5))
        return true;
    refusals_.append({md5, unitName, oneField(reason)});
    return write();
}

bool UnitReceipts::note(const QString& unitName, const QString& md5, const QString& localStem)
{
    if (md5.size() != 32 || !storedAs(unitName, md5).isEmpty())
        return true;
    receipts_.erase(std::remove_if(receipts_.begin(), receipts_.end(), [this](const Receipt& receipt) {
        return !QFileInfo::exists(folder_ + QLatin1Char('/') + receipt.localStem + QStringLiteral(".bin"));
    }), receipts_.end());
    receipts_.append({md5, localStem, unitName});
    return write();
}

bool UnitReceipts::write()
{
    QByteArray text;
    for (const Receipt& receipt : std::as_const(receipts_))
        text += (receipt.md5 + QLatin1Char('\t') + receipt.localStem + QLatin1Char('\t') + receipt.unitName).toUtf8() + '\n';
    for (const Refusal& refusal : std::as_const(refusals_))
        text += (refusal.md5 + QStringLiteral("\t\t") + refusal.unitName + QLatin1Char('\t') + refusal.reason).toUtf8() + '\n';
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    writeErrorLog(QStringLiteral("Receipt of a unit measurement not written: ") + file.fileName());
    return false;
}
