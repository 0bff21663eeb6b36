/*
 * Prepares two colour files for a patch-by-patch comparison: reads the sample names, gives each
 * file a row length and sorts the measurement into the reference's order. The steps are separate
 * functions, and pair expects id lists with one entry per patch, as sampleIds returns them for a
 * CGATS file.
 */
#include "tools/AnalyzerPairing.h"

#include "evaluation/core/ReferenceFile.h"

#include <QFile>
#include <QHash>

#include <lcms2.h>

#include <cmath>
#include <memory>
#include <vector>

namespace AnalyzerPairing {

QStringList sampleIds(const QString& path)
{
    QStringList ids;
    const QByteArray name = QFile::encodeName(path);
    // The handle frees itself on each of the returns below.
    std::unique_ptr<void, void (*)(void*)> it8(cmsIT8LoadFromFile(nullptr, name.constData()),
                                               [](void* h) { cmsIT8Free(h); });
    if (!it8)
        return ids;
    const int column = cmsIT8FindDataFormat(it8.get(), "SAMPLE_ID");
    if (column < 0)
        return ids;
    const int sets = int(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"));
    for (int row = 0; row < sets; ++row) {
        const char* text = cmsIT8GetDataRowCol(it8.get(), row, column);
        // A missing cell still adds an empty id, so that list positions stay equal to row numbers.
        ids << QString::fromLatin1(text ? text : "").trimmed();
    }
    return ids;
}

int nearSquareRowLength(int patches)
{
    if (patches <= 1)
        return 1;
    // For 24 patches the search starts at 5, which does not divide 24, and ends at 6. For 13 it
    // tries 4 and 5, stops as 36 exceeds 26, and returns 4.
    const int root = int(std::ceil(std::sqrt(double(patches))));
    // A full grid at most twice as wide as high, else the square root with a short last row.
    for (int columns = root; columns * columns <= 2 * patches; ++columns)
        if (patches % columns == 0)
            return columns;
    return root;
}

void layOut(ReferenceFile& file, const ReferenceFile* other)
{
    if (file.rowLength > 0)
        return;
    const int patches = int(file.sets.size());
    // A borrowed row length only fits a file with the same number of patches.
    if (other && other->rowLength > 0 && other->sets.size() == file.sets.size())
        file.rowLength = other->rowLength;
    else
        file.rowLength = nearSquareRowLength(patches);
}

Match pair(const ReferenceFile& reference, const QStringList& referenceIds, ReferenceFile& measurement,
           const QStringList& measurementIds)
{
    const qsizetype n = qsizetype(reference.sets.size());
    // Ids and patches must correspond one to one, since the ids are used as indexes into the sets
    // below.
    if (n == 0 || referenceIds.size() != n || measurementIds.size() != qsizetype(measurement.sets.size())
        || measurementIds.size() != n)
        return Match::ByPosition;
    QHash<QString, qsizetype> rowOf;
    for (qsizetype k = 0; k < n; ++k) {
        const QString& id = measurementIds[k];
        if (id.isEmpty() || rowOf.contains(id))
            return Match::ByPosition; // ids that do not name one patch each
        rowOf.insert(id, k);
    }
    std::vector<qsizetype> order;
    order.reserve(std::size_t(n));
    std::vector<bool> taken(std::size_t(n), false);
    for (const QString& id : referenceIds) {
        const auto found = rowOf.constFind(id);
        // With equal counts, finding each reference id once proves that the order uses each
        // measurement row exactly once.
        if (found == rowOf.cend() || taken[std::size_t(found.value())])
            return Match::ByPosition;
        taken[std::size_t(found.value())] = true;
        order.push_back(found.value());
    }
    // Sets are moved only after all checks have passed, so a ByPosition answer leaves the
    // measurement untouched.
    std::vector<std::unique_ptr<ReferenceFileSet>> ordered;
    ordered.reserve(std::size_t(n));
    for (const qsizetype k : order)
        ordered.push_back(std::move(measurement.sets[std::size_t(k)]));
    measurement.sets = std::move(ordered);
    return Match::BySampleId;
}

} // namespace AnalyzerPairing
