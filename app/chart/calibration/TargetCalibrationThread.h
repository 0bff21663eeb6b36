// The verification of a pvq unit's sensing unit on the inserted target: the unit compares where its
// camera finds the target with where the table puts it and reports the deviations.
#pragma once

#include "foundation/GThread.h"

#include <QString>

class TargetCalibrationThread : public GThread {
    Q_OBJECT

public:
    // The target's width and height in mm, as the unit is told them.
    TargetCalibrationThread(int targetWidth, int targetHeight, QObject* parent = nullptr);

    // The command that starts the verification, "apcmp=<w>,<h>\r".
    QByteArray command() const;

signals:
    void verificationStarted();
    // The unit's reply lines, or Constants::TargetCalibrationFailed without an "OK".
    void verificationFinished(QString result);

protected:
    void run() override;

private:
    int width;
    int height;
};
