// Obtains the camera image of the inserted target: a new capture, the image already in the working
// folder, or that image after the head has cleared the table.
#pragma once

#include <QObject>
#include <QString>

struct ZudiruvTarget;

class CaptureImage : public QObject {
    Q_OBJECT
public:
    enum Mode { NewImage = 0, WorkingFolderImage = 1, WorkingFolderImageAfterMove = 2 };

    // The device library's result: 0 failed, 1 done, 3 calibration points not detected, 4 not set.
    int capture(ZudiruvTarget* target, int mode);

    QString text;
};
