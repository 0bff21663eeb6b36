// A name for a new file that no other save can take: reserved by creating the file exclusively.
#pragma once

#include <QString>
#include <QStringList>

namespace Utils {

// The one way a new measurement is named: a measurement is a set of files (the native file, its
// text exports, CxF, reports), so a name is free only when no file of the folder is of that name
// (name.*, name_custom.*, a three-condition save's name_M0.* to name_M2.*, in any case). Creates
// the empty file folder/name.extension exclusively when the name is free, else the first free
// numbered name "name-N": a second save or a second program on the same folder can never take the
// same name. Returns the name taken, without the
// extension; empty when the folder cannot be written. The caller writes over the file or removes it.
QString ReserveUniqueName(const QString& folder, const QString& name, const QString& extension);

// The name of the measurement a file belongs to: the file name less the suffix the program writes
// for a measurement (".bin", ".lab.txt", ".CIE.txt", ".pdf", ... in any case), then less the
// lightbox's "_custom" and a three-condition save's "_M0", "_M1" or "_M2". Never the part before
// the first dot: "Run.1-5.lab.txt" is of "Run.1-5". Empty when the file ends in no such suffix.
QString MeasurementNameOfFile(const QString& file);

// Whether the file (a file name) is one of the set of files of the measurement of that name.
bool IsFileOfMeasurement(const QString& file, const QString& name);

// The names of every file of the folder, hidden ones and those that are no regular file (a pipe, a
// device, a link) included: what a measurement's name must not meet, and what a sweep looks at.
QStringList FileNamesIn(const QString& folder);

// The files that belong to the measurement `name` in the sense above, by file name: of the folder,
// or of a listing of it already read.
QStringList FilesOfMeasurement(const QString& folder, const QString& name);
QStringList FilesOfMeasurement(QStringList fileNames, const QString& name);

} // namespace Utils
