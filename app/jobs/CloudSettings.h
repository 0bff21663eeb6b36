// Cloud-upload settings of a job and their text form inside a job file.
#pragma once

#include <QString>

struct CloudSettings {
    QString inspector = QStringLiteral("Print"); // "Print" or "Instrument"
    QString device;
    QString trackName;
    QString target;
    bool printInspection = true; // true: device and trackName apply; false: target applies

    QString toText() const;
    // Fields the text does not give keep their values.
    void fromText(const QString& text);
};
