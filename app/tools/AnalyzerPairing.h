// How the measurement analyzer lays out and pairs a reference and a measurement file: a file
// without a row length (LGOROWLENGTH) takes the other file's, else a near-square grid; rows are
// paired by SAMPLE_ID where both files name the same patches, else by position, which the user is
// told. Widget-free.
#pragma once

#include <QString>
#include <QStringList>

class ReferenceFile;

namespace AnalyzerPairing {

// The SAMPLE_ID texts of a CGATS file, in row order; empty for another file or without the field.
QStringList sampleIds(const QString& path);

// Columns of a near-square grid of n patches: the divisor of n closest above its square root when
// the grid stays full and not too long, else the rounded-up square root.
int nearSquareRowLength(int patches);

// Gives a file without a row length one: the other file's when it has one, else a near-square grid.
void layOut(ReferenceFile& file, const ReferenceFile* other);

enum class Match { BySampleId, ByPosition };

// Orders the measurement's rows as the reference's when both name the same patches by SAMPLE_ID
// (ids: each file's sampleIds); otherwise leaves the order and answers ByPosition.
Match pair(const ReferenceFile& reference, const QStringList& referenceIds, ReferenceFile& measurement,
           const QStringList& measurementIds);

} // namespace AnalyzerPairing
