// A name for a new file that no other save can take: reserved by creating the file exclusively.
#pragma once

#include <QString>
#include <QStringList>

namespace Utils {

// The one way a new measurement is named: a measurement is a set of files (the native file, its
// text exports, CxF, reports), so a name is free only when no file of the folder could be of that
// name (name and a suffix of MeasurementNameOfFile, also after "_custom" and "_M0" to "_M2", in any
// case: "X.lab.txt" takes both X and X.lab). Creates
// the empty file folder/name.extension exclusively when the name is free, else the first free
// numbered name "name-N": a second save or a second program on the same folder can never take the
// same name. Returns the name taken, without the
// extension; empty when the folder cannot be written. The caller writes over the file or removes it.
QString ReserveUniqueName(const QString& folder, const QString& name, const QString& extension);

// Every suffix the program writes after a measurement's name (and after "_custom" and "_M0" to
// "_M2"), longest first: ".lab.txt", ".CIE.txt", ".bin", ".cxf", ".pdf", ...
const QStringList& MeasurementSuffixes();

// The name of the measurement a file belongs to: the file name less the suffix the program writes
// for a measurement (".bin", ".lab.txt", ".CIE.txt", ".pdf", ... in any case), then less the
// lightbox's "_custom" and a three-condition save's "_M0", "_M1" or "_M2". Never the part before
// the first dot: "Run.1-5.lab.txt" is of "Run.1-5". A writer's temporary file ("Run.1-5.bin.part<pid>-<n>")
// is of its file's measurement. Empty when the file ends in no such suffix.
QString MeasurementNameOfFile(const QString& file);

// Whether the file (a file name) is one of the set of files of the measurement of that name: its
// measurement name (MeasurementNameOfFile) is that name as written, dots and capitals and all. What
// a save moves, replaces or removes, and what a list shows as one measurement, go by this rule.
bool IsFileOfMeasurement(const QString& file, const QString& name);

// A typed output file name split into the measurement's name and the extension of its text files.
// Only an extension of a text export is split off (the given one, "txt", "csv", "cgats" or "it8",
// in any case), as the device library's save splits it: "Run.1" names Run.1 with the given
// extension, "Run.1.txt" names Run.1 with "txt"; the name of a text export itself names its
// measurement: "run.lab.txt" names run with "lab.txt".
struct OutputFileName {
    QString name;
    QString extension;
};
OutputFileName SplitOutputFileName(const QString& fileName, const QString& extension = QStringLiteral("txt"));
// The output name of a save's exports split exactly as the device library splits it: the text
// extension alone ("A.B" is A.B with the given extension, "A.B.txt" is A.B with "txt"); the given
// extension with or without its dot, the result's without.
OutputFileName SplitExportOutputName(const QString& fileName, const QString& extension);

// The names of every file of the folder, hidden ones and those that are no regular file (a pipe, a
// device, a link) included: what a measurement's name must not meet, and what a sweep looks at.
QStringList FileNamesIn(const QString& folder);

// The files that belong to the measurement `name` in the sense above, by file name: of the folder,
// or of a listing of it already read.
QStringList FilesOfMeasurement(const QString& folder, const QString& name);
QStringList FilesOfMeasurement(QStringList fileNames, const QString& name);

// The files that keep `name` from being free for a new measurement (ReserveUniqueName): those of the
// name in any case and under any reading of their suffixes. Never what a save may take as its own.
QStringList FilesTakingName(const QString& folder, const QString& name);
QStringList FilesTakingName(QStringList fileNames, const QString& name);

} // namespace Utils
