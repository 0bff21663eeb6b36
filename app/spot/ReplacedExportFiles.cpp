#include "spot/ReplacedExportFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The kind suffixes of the library's export writers, put between the base name and the extension.
const char* const KindSuffixes[] = {"", ".den", ".opacity", ".lab", ".xyz", ".spd", ".adc", ".adc10", ".dark",
    ".white", ".adc_white", ".prisma"};

const QLatin1String AsideSuffix(".replaced~");

} // namespace

QStringList ReplacedExportFiles::candidates(const QString& stem, const QString& extension)
{
    // As the library splits an output name: a dot in the file name starts its extension.
    const int slash = stem.lastIndexOf(QLatin1Char('/'));
    const int dot = stem.lastIndexOf(QLatin1Char('.'));
    QString base = stem;
    QString ext = extension.contains(QLatin1Char('.')) || extension.isEmpty() ? extension : QLatin1Char('.') + extension;
    if (dot > slash) {
        base = stem.left(dot);
        ext = stem.mid(dot);
    }
    QStringList paths;
    for (const char* suffix : KindSuffixes) {
        // The native measurement file beside the exports is not one of them.
        if (*suffix == '\0' && ext.compare(QLatin1String(".bin"), Qt::CaseInsensitive) == 0)
            continue;
        paths << base + QLatin1String(suffix) + ext;
    }
    paths << base + QStringLiteral(".cxf");
    return paths;
}

ReplacedExportFiles::ReplacedExportFiles(const QString& stem, const QString& extension)
{
    for (const QString& path : candidates(stem, extension)) {
        if (!QFileInfo(path).isFile())
            continue;
        const QString aside = path + AsideSuffix;
        QFile::remove(aside); // left by a save that never ended
        if (QFile::rename(path, aside))
            moved.append({path, aside});
    }
}

ReplacedExportFiles::~ReplacedExportFiles()
{
    if (committed)
        return;
    for (const auto& [path, aside] : moved) {
        QFile::remove(path);
        QFile::rename(aside, path);
    }
}

void ReplacedExportFiles::commit()
{
    committed = true;
    for (const auto& [path, aside] : moved)
        QFile::remove(aside);
}
