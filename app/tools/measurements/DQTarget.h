// Judges one value of a service report against its reference row: 0 passed, 1 warning, 2 error,
// with the message the analyzer's table shows.
#pragma once

#include "tools/CSVParser.h"

#include <QObject>

class DQTarget : public QObject {
    Q_OBJECT
public:
    static int checkValue(ReferenceRow row, QString value, QString& message);
    // The text with every "," read as a decimal point; 0 when it is not a number.
    static double toDouble(const QVariant& value);
    // The value's leading signed integer ("120 ms" is 120, "-1.5" is -1); 0 without one.
    static qint64 leadingInteger(const QString& value);

private:
    DQTarget() = default;
};
