/*
 * Moves one tolerance set between the inherited record and its XML file: vltcore parses the file
 * and builds the text, while QSaveFile replaces the file on disk.
 */
#include "reports/ToleranceSettings.h"

#include "vltcore/ToleranceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool ToleranceSettings::load(const QString& path, QString* refusal)
{
    std::string why;
    const bool loaded =
        vltcore::readToleranceFile(QFile::encodeName(path).toStdString(), *this, vltcore::ToleranceReading::Lenient, &why);
    // Written on success too, so a text left from an earlier call is replaced.
    if (refusal)
        *refusal = QString::fromStdString(why);
    return loaded;
}

bool ToleranceSettings::save(const QString& path) const
{
    // A write-protected set stays as it is, also for a user whom the file system would let write.
    const QFileInfo existing(path);
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return false;

    const std::string text = vltcore::writeToleranceXml(*this);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // After a short write the temporary file is dropped instead of being renamed over the old set.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
