// The maker-information text of a stored measurement: a run of <Key>Value</Key> pairs.
#pragma once

#include <QMap>
#include <QString>

// Adds the pairs in order; a malformed rest (an unmatched "<", a missing closing tag) ends the
// parse and keeps the pairs read so far.
void parseMakerInformation(const QString& text, QMap<QString, QString>& values);

// The text after "Measurement_Condition=" up to the first "," or the end; "" when absent.
QString measurementConditionOf(const QString& makerInformation);
