#include "foundation/UnfinishedSave.h"

#include "foundation/Logs.h"
#include "foundation/ReservedFileName.h"

#include <QDir>
#include <QFile>

UnfinishedSave::UnfinishedSave(const QString& folder, const QString& baseName, const QStringList& ownFiles)
    : folder(folder)
    , baseName(baseName)
{
    for (const QString& file : filesOfTheName())
        if (!ownFiles.contains(file))
            before.insert(file);
}

UnfinishedSave::~UnfinishedSave()
{
    if (!kept)
        discard();
}

QStringList UnfinishedSave::filesOfTheName() const
{
    if (folder.isEmpty() || baseName.isEmpty())
        return {};
    // The writers' own temporary files ("name.bin.XXXXXX") are of the name too.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList named;
    for (const QString& file : files)
        if (Utils::IsFileOfMeasurement(file, baseName))
            named << file;
    return named;
}

bool UnfinishedSave::discard()
{
    kept = true; // once
    bool removed = true;
    for (const QString& file : filesOfTheName()) {
        if (before.contains(file))
            continue;
        if (!QFile::remove(folder + QLatin1Char('/') + file)) {
            writeErrorLog(QStringLiteral("Error: a failed save could not remove ") + folder + QLatin1Char('/') + file);
            removed = false;
        }
    }
    return removed;
}
