// The reference chart a job names, as every save that pairs a measurement with it takes it: the
// measuring pages' stored files (profiling files, CxF document, their note), the layouts written
// after the reference, and a handheld unit's synchronisation. And the words for a reference that is
// not there, which each of them says alike, as a clause or inside its own sentence.
#pragma once

#include <QString>

namespace JobReference {

// The path of the reference chart a record names (its Reference_File_Name) for a job of `kind`:
// "References", a separator and the rest stand for that file of the kind's References folder (made
// when missing), a "\" of a job written on Windows read as "/"; any other name is the path it
// names. Empty when the record names none.
QString resolved(const QString& named, int kind);

// Why a file made of the job's reference chart `reference` (as resolved) was not written, in the
// words that follow "was not written: ": the reference does not exist, or, when `reference` is
// empty, the job names none.
QString absentCause(const QString& reference);

} // namespace JobReference
