// The texts of a spot record and of the spot job that the panel reads and writes: the measuring
// time as the panel shows it, the spot's name field, the reference marker of a stored spot file,
// and the job's delta E formula and tolerance.
#pragma once

#include "kandrel/records.h"

#include <QString>

class Job;

namespace SpotTexts {

// Seconds since the epoch as "dd.MMMM.yyyy hh:mm" in local time, with the English month name
// whatever the interface language.
QString measuringTime(qint64 secondsSinceEpoch);
// "yyyyMMddHHmmss" in local time, the suffix of the dated export.
QString exportTimeStamp(qint64 secondsSinceEpoch);

// The name field of a record (19 bytes and the terminator) as UTF-8. A longer name is cut at the
// last whole character that fits, so that the field never runs into the measuring time after it.
QString name(const ZudiruvData& record);
// False when the name was cut.
bool setName(ZudiruvData& record, const QString& text);
// What the user is told when `typed` was cut to the record's name.
QString shortenedNameText(const QString& typed, const ZudiruvData& record);

// The number written after the first "Reference_Patch=" (all its digits; 0 when none follows),
// or -1 when the marker does not occur.
int readReferencePatchIndex(const QString& text);

// The code 0 to 4 of the job's "deltaE" text (CIE 1976 for a missing or unknown text), and its
// "deltaETolerance" (3.0 when missing or not a number, read in the C locale).
int deltaEFormula(const Job* job);
float deltaETolerance(const Job* job);

// One spot as the clipboard gets it: name, L*, a*, b* (default locale, one decimal) and the time
// text, tab-separated, without a line end.
QString clipboardLine(const QString& name, double L, double a, double b, const QString& time);

} // namespace SpotTexts
