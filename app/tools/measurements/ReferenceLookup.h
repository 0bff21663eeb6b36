// Where the reference file of a loaded measurement lies. Reference names come from measurement
// files, which may come from anywhere: a name resolves inside the program's data folder or not at
// all.
#pragma once

#include <QString>

namespace ReferenceLookup {

// The job kind (3 Chart, 4 VLT, 6 DQC) whose folder holds the "References..." name, tried in this
// order; 0 when the name is empty, names no such file or does not begin with "References".
int jobKindOf(const QString& name);

// The path a reference name stands for: "References..." inside the References folder of the job
// kind (the Chart kind for 0), any other name only inside the data folder (relative names count
// from there). Empty when the name is empty or would lead out of its folder; then outside is true.
QString resolve(const QString& name, int jobKind, bool* outside = nullptr);

} // namespace ReferenceLookup
