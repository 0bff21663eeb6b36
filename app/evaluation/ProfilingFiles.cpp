#include "evaluation/ProfilingFiles.h"

#include "evaluation/ColourFileFailure.h"
#include "evaluation/JobReference.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/RecordText.h"
#include "kandrel/exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace ProfilingFiles {
namespace {

// Replaced through a save file: a reader never meets half a file, and a file already there keeps
// its mode (a 0600 export stays private).
bool replaceWith(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), error);
}

} // namespace

bool settleMerged(const QString& merged, const QString& cie, const QString& cieText)
{
    QFile source(merged);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    source.close();
    // Failed replacements are not checked: a file that cannot be replaced keeps what it held.
    const bool settled = replaceWith(cie, bytes);
    replaceWith(cieText, bytes);
    // Where the file system does not tell case apart, the merged file is the settled one.
    if (settled && !sameFile(merged, cie))
        QFile::remove(merged);
    return true;
}

bool copyMergedAsText(const QString& stem)
{
    for (const QString& merged : {stem + QStringLiteral(".CIE"), stem + QStringLiteral(".cie")})
        if (QFile::exists(merged))
            return QFile::copy(merged, stem + QStringLiteral(".CIE.txt"));
    return false;
}

QString mergeFailureCause(const QString& reference, int chartPatches)
{
    if (!QFileInfo::exists(reference))
        return JobReference::absentCause(reference);
    const QString shown = QDir::toNativeSeparators(reference);
    // The merge reads the reference by its field names: one it refuses is named with the row and the
    // field that refuse it.
    char fault[512] = {};
    if (Zudiruv_CheckProfileReference(QFile::encodeName(reference).constData(), fault, sizeof fault) == 0)
        return QStringLiteral("%1, %2").arg(shown, Utils::ReadRecordText(fault));
    ReferenceFile file;
    if (!file.load(QFile::encodeName(reference).toStdString())) {
        const QString why = colourFileFailure(file.loadFailure, shown, file.loadFault);
        return why.isEmpty() ? colourFileFailure(ReferenceFile::LoadFailure::Unreadable, shown) : why;
    }
    const auto held = static_cast<qsizetype>(file.sets.size());
    if (held >= chartPatches)
        return {};
    return QCoreApplication::translate("ProfilingFiles", "the reference chart %1 holds %2 patches and the chart %3")
        .arg(shown)
        .arg(held)
        .arg(chartPatches);
}

bool readReference(const QString& path, ReferenceFile& reference, QString& why)
{
    why.clear();
    if (reference.load(QFile::encodeName(path).toStdString()) || reference.loadFailure != ReferenceFile::LoadFailure::RefusedRow)
        return true;
    why = colourFileFailure(reference.loadFailure, QDir::toNativeSeparators(path), reference.loadFault);
    return false;
}

} // namespace ProfilingFiles
