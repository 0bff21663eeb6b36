// The name of a stored measurement: the job's base name, the measurement's date stamp and, for
// output-control and image-quality jobs, the verdict digits.
#pragma once

#include <QString>

class QDateTime;

// `dateText` is the measurement's date in the form "MMMM d, yyyy  hh:mm" (English month names);
// a date that does not parse gives the stamp "00000000000000". Chart jobs (kind 3) end in "00";
// output-control (4) and image-quality (7) jobs in the passed digit and the VLT-reference digit;
// other kinds keep the base name.
QString measurementFileName(int jobKind, const QString& baseName, const QString& dateText, bool passed,
                            bool hasVltReference);

// The same with the stamp of `when`, to the second; an invalid time gives "00000000000000".
QString measurementFileNameAt(int jobKind, const QString& baseName, const QDateTime& when, bool passed,
                              bool hasVltReference);
