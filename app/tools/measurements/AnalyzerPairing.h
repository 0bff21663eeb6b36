// How the measurement analyzer lays out and pairs a reference and a measurement file: a file
// without a row length (LGOROWLENGTH) takes the other file's, else a near-square grid; rows are
// paired by SAMPLE_ID (else SAMPLE_NAME, where rows of one name pair in their order of occurrence)
// where both files name their patches and share names, also when one side misses some; only files
// without such names are paired by position, which the user is told. Widget-free.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class ReferenceFile;

namespace AnalyzerPairing {

// Columns of a near-square grid of n patches: the divisor of n closest above its square root when
// the grid stays full and not too long, else the rounded-up square root.
int nearSquareRowLength(int patches);

// Gives a file without a row length one: the other file's when it has one, else a near-square grid.
void layOut(ReferenceFile& file, const ReferenceFile* other);

enum class Match { BySampleId, BySampleName, ByPosition };

struct Pairing {
    Match match = Match::ByPosition;
    // Per reference row, the measurement row paired with it; -1 where none is.
    std::vector<int> measuredRowOf;
    // Measurement rows paired with no reference row, in file order.
    std::vector<int> unpairedMeasured;
    // The names of the reference rows without a measurement and of the unpaired measurement rows.
    QStringList referenceWithout, measuredWithout;
    // Names given to more than one patch of either file, paired in their order of occurrence.
    QStringList repeatedNames;
};

// Pairs by SAMPLE_ID when every row of both files carries a distinct one and the files share one
// at least, else by SAMPLE_NAME when every row carries one (repeated or not) and the files share
// one at least, else by position.
Pairing pair(const ReferenceFile& reference, const ReferenceFile& measurement);

// The measurement's rows in the reference's order, a null row where no measurement pairs; rows
// that pair with no reference row are dropped.
void applyPairing(ReferenceFile& measurement, const Pairing& pairing);

} // namespace AnalyzerPairing
