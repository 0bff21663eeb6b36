#include "tools/AnalyzerPairing.h"

#include "evaluation/core/ReferenceFile.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>
#include <optional>

namespace AnalyzerPairing {

namespace {

// Every row's name of one kind, or none when a row lacks one. A SAMPLE_ID names one patch: two rows
// sharing one make the file's ids no names. A SAMPLE_NAME may repeat (paper white, greys).
std::optional<QStringList> rowNames(const ReferenceFile& file, Match kind)
{
    QStringList names;
    names.reserve(qsizetype(file.sets.size()));
    QSet<QString> seen;
    for (const auto& set : file.sets) {
        const std::string& text = kind == Match::BySampleId ? set->sampleIdText : set->sampleName;
        const QString name = QString::fromLatin1(text.c_str()).trimmed();
        if (name.isEmpty() || (kind == Match::BySampleId && seen.contains(name)))
            return std::nullopt;
        seen.insert(name);
        names << name;
    }
    return names;
}

// The names given to more than one row of either file, in the order they first appear.
QStringList repeatedNames(const QStringList& referenceNames, const QStringList& measuredNames)
{
    QStringList repeated;
    for (const QStringList* names : {&referenceNames, &measuredNames}) {
        QHash<QString, int> count;
        for (const QString& name : *names)
            ++count[name];
        for (const QString& name : *names)
            if (count.value(name) > 1 && !repeated.contains(name))
                repeated << name;
    }
    return repeated;
}

std::optional<Pairing> pairByName(const ReferenceFile& reference, const ReferenceFile& measurement, Match kind)
{
    if (kind == Match::BySampleId && !(reference.hasSampleId && measurement.hasSampleId))
        return std::nullopt;
    const std::optional<QStringList> referenceNames = rowNames(reference, kind);
    const std::optional<QStringList> measuredNames = rowNames(measurement, kind);
    if (!referenceNames || !measuredNames || referenceNames->isEmpty() || measuredNames->isEmpty())
        return std::nullopt;
    // Rows of one name pair in their order of occurrence: the first with the first, and so on.
    QHash<QString, QList<int>> rowsOf;
    rowsOf.reserve(measuredNames->size());
    for (int k = 0; k < measuredNames->size(); ++k)
        rowsOf[(*measuredNames)[k]].append(k);
    QHash<QString, int> usedOf;
    Pairing pairing;
    pairing.match = kind;
    std::vector<bool> taken(std::size_t(measuredNames->size()), false);
    for (const QString& name : *referenceNames) {
        const QList<int> rows = rowsOf.value(name);
        int& used = usedOf[name];
        const int row = used < rows.size() ? rows[used++] : -1;
        pairing.measuredRowOf.push_back(row);
        if (row >= 0)
            taken[std::size_t(row)] = true;
        else
            pairing.referenceWithout << name;
    }
    if (pairing.referenceWithout.size() == referenceNames->size())
        return std::nullopt; // no name in common: the files name their patches differently
    for (int k = 0; k < measuredNames->size(); ++k)
        if (!taken[std::size_t(k)]) {
            pairing.unpairedMeasured.push_back(k);
            pairing.measuredWithout << (*measuredNames)[k];
        }
    pairing.repeatedNames = repeatedNames(*referenceNames, *measuredNames);
    return pairing;
}

} // namespace

int nearSquareRowLength(int patches)
{
    if (patches <= 1)
        return 1;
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
    if (other && other->rowLength > 0 && other->sets.size() == file.sets.size())
        file.rowLength = other->rowLength;
    else
        file.rowLength = nearSquareRowLength(patches);
}

Pairing pair(const ReferenceFile& reference, const ReferenceFile& measurement)
{
    for (const Match kind : {Match::BySampleId, Match::BySampleName})
        if (std::optional<Pairing> named = pairByName(reference, measurement, kind))
            return std::move(*named);
    Pairing pairing;
    const int references = int(reference.sets.size()), measured = int(measurement.sets.size());
    for (int k = 0; k < references; ++k)
        pairing.measuredRowOf.push_back(k < measured ? k : -1);
    for (int k = references; k < measured; ++k)
        pairing.unpairedMeasured.push_back(k);
    return pairing;
}

void applyPairing(ReferenceFile& measurement, const Pairing& pairing)
{
    std::vector<std::unique_ptr<ReferenceFileSet>> ordered;
    ordered.reserve(pairing.measuredRowOf.size());
    for (const int row : pairing.measuredRowOf)
        ordered.push_back(row >= 0 && std::size_t(row) < measurement.sets.size()
                              ? std::move(measurement.sets[std::size_t(row)])
                              : nullptr);
    measurement.sets = std::move(ordered);
}

} // namespace AnalyzerPairing
