#include "evaluation/JobReference.h"

#include "foundation/Utils.h"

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

} // namespace JobReference
