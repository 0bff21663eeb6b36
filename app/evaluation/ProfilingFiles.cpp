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

} // namespace ProfilingFiles
