#include "evaluation/ProfilingFiles.h"

#include <QFile>

namespace ProfilingFiles {

bool settleMerged(const QString& merged, const QString& cie, const QString& cieText)
{
    if (!QFile::exists(merged))
        return false;
    // Removals and copies are not checked: a file that cannot be replaced keeps what it held.
    QFile::remove(cie);
    QFile::rename(merged, cie);
    QFile::remove(cieText);
    QFile::copy(cie, cieText);
    return true;
}

bool copyMergedAsText(const QString& stem)
{
    for (const QString& merged : {stem + QStringLiteral(".CIE"), stem + QStringLiteral(".cie")})
        if (QFile::exists(merged))
            return QFile::copy(merged, stem + QStringLiteral(".CIE.txt"));
    return false;
}

} // namespace ProfilingFiles
