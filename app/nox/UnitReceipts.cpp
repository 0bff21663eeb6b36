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
    }
}

QString UnitReceipts::storedAs(const QString& unitName, const QString& md5) const
{
    for (const Receipt& receipt : receipts_)
        if (receipt.unitName.compare(unitName, Qt::CaseInsensitive) == 0
            && receipt.md5.compare(md5, Qt::CaseInsensitive) == 0)
            return receipt.localStem;
    return {};
}

bool UnitReceipts::note(const QString& unitName, const QString& md5, const QString& localStem)
{
    if (md5.size() != 32 || !storedAs(unitName, md5).isEmpty())
        return true;
    receipts_.erase(std::remove_if(receipts_.begin(), receipts_.end(), [this](const Receipt& receipt) {
        return !QFileInfo::exists(folder_ + QLatin1Char('/') + receipt.localStem + QStringLiteral(".bin"));
    }), receipts_.end());
    receipts_.append({md5, localStem, unitName});
    QByteArray text;
    for (const Receipt& receipt : std::as_const(receipts_))
        text += (receipt.md5 + QLatin1Char('\t') + receipt.localStem + QLatin1Char('\t') + receipt.unitName).toUtf8() + '\n';
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    writeErrorLog(QStringLiteral("Receipt of a unit measurement not written: ") + file.fileName());
    return false;
}
