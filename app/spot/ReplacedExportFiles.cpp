#include "spot/ReplacedExportFiles.h"

#include "foundation/ReservedFileName.h"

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
    // The names the library gives the files of this very output name: its whole name, dots and all
    // ("A.B" is no "A" with the extension ".B"), less only an extension of a text export. A file of
    // any other measurement is never among them.
    const int slash = stem.lastIndexOf(QLatin1Char('/'));
    const Utils::OutputFileName file = Utils::SplitExportOutputName(stem.mid(slash + 1), extension);
    const QString base = stem.left(slash + 1) + file.name;
    const QString ext = QLatin1Char('.') + file.extension;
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
