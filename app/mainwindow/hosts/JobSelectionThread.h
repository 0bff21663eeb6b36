// The worker behind the one-click identification: it moves the table out of the camera's view,
// has the camera photograph the sheet on the table and reads the job name from the sheet's QR
// code. It touches no widget; every run ends in exactly one of its three signals, which the main
// window receives queued.
#pragma once

#include "chart/camera/QrCodeReader.h"

#include <QString>
#include <QThread>

struct ZudiruvTarget;

class JobSelectionThread : public QThread {
    Q_OBJECT
public:
    // target: the main window's record that receives the image and the QR texts; not owned.
    explicit JobSelectionThread(ZudiruvTarget* target, QObject* parent = nullptr);

    ZudiruvTarget* const target;

signals:
    void jobNameDetected(QString jobname, QrCodeParameters qr_code_parameters);
    void jobnameDetectionFailed(QString error, QString detailed_error);
    void jobnameDetectionCanceled();

public slots:
    // From the GUI thread: the run stops between its steps, and a device call under way ends early.
    void cancel();

protected:
    void run() override;

private:
    void moveTableOutOfView();
    // The outcome once the image is taken; `imageResult` is Zudiruv_GetImage's answer.
    void identify(int imageResult);
};
