#include "evaluation/MissingFiles.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QDir>

namespace MissingFiles {

QString text(const QString& measurement, const QStringList& missing, const QString& cause)
{
    QStringList shown;
    for (const QString& file : missing)
        shown << QDir::toNativeSeparators(file);
    QString why = cause.simplified();
    if (why.isEmpty())
        why = shown.size() == 1 ? QCoreApplication::translate("MissingFiles", "it could not be written")
                                : QCoreApplication::translate("MissingFiles", "they could not be written");
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    const QString sentence = shown.size() == 1
        ? QCoreApplication::translate("MissingFiles", "The measurement %1 is stored, but %2 was not written: %3.")
        : QCoreApplication::translate("MissingFiles", "The measurement %1 is stored, but %2 were not written: %3.");
    return sentence.arg(QDir::toNativeSeparators(measurement), shown.join(QStringLiteral(", ")), why);
}

QString report(const QString& measurement, const QStringList& missing, const QString& cause)
{
    const QString said = text(measurement, missing, cause);
    writeErrorLog(said);
    PromptService::warning(nullptr, QCoreApplication::translate("Tessora", "Tessora"), said);
    return said;
}

void Gathered::add(const QStringList& missing, const QString& cause)
{
    for (const QString& file : missing)
        if (!files.contains(file))
            files << file;
    QString why = cause.simplified();
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    if (!why.isEmpty() && !causes.contains(why))
        causes << why;
}

QString Gathered::text(const QString& measurement) const
{
    return MissingFiles::text(measurement, files, causes.join(QStringLiteral("; ")));
}

void Gathered::report(const QString& measurement) const
{
    if (!files.isEmpty())
        MissingFiles::report(measurement, files, causes.join(QStringLiteral("; ")));
}

} // namespace MissingFiles
