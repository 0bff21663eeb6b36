#include "evaluation/JobReference.h"

#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QDir>

namespace JobReference {

QString resolved(const QString& named, int kind)
{
    if (!named.startsWith(QLatin1String("References")))
        return named;
    QString rest = named.mid(10);
    if (rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\')))
        rest.remove(0, 1);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = Utils::GetReferencesFolder(kind);
    return folder.isEmpty() ? Utils::ResolveJobPath(kind, QStringLiteral("References"), rest) : folder + QLatin1Char('/') + rest;
}

QString absentCause(const QString& reference)
{
    if (reference.trimmed().isEmpty())
        return QCoreApplication::translate("JobReference", "the job names no reference chart");
    return QCoreApplication::translate("JobReference", "the reference chart %1 does not exist").arg(QDir::toNativeSeparators(reference));
}

} // namespace JobReference
