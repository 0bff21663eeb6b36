#include "mainwindow/JobSelectionThread.h"

#include "foundation/InstrumentUse.h"

#include "kandrel/camera.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

namespace {

// How far beyond the table's limits the head parks so that the camera sees the whole sheet.
constexpr int OutOfView = 50;
// The table of model 1 parks beside its home, the others in the far corner.
constexpr int ModelParkingBesideHome = 1;

// Zudiruv_GetImage's answers on the table markers the camera calibrates itself with.
constexpr int MarkersNotDetected = 3;
constexpr int CameraNotCalibrated = 4;

} // namespace

JobSelectionThread::JobSelectionThread(ZudiruvTarget* target_, QObject* parent)
    : QThread(parent)
    , target(target_)
{
}

void JobSelectionThread::cancel()
{
    requestInterruption();
    // Only a running identification may be cut short; a cancel flag left behind would cut the next
    // command of whoever talks to the instrument after it.
    if (isRunning())
        Zudiruv_Set_s_bCancel(1);
}

void JobSelectionThread::moveTableOutOfView()
{
    const int maxX = Zudiruv_Get_s_nXYTableMaxX();
    const int maxY = Zudiruv_Get_s_nXYTableMaxY();
    const int homeX = Zudiruv_Get_s_nXYTableHomeX();
    if (Zudiruv_Get_s_nModelID() == ModelParkingBesideHome) {
        Zudiruv_moveabsxy(homeX + OutOfView, maxY);
        Zudiruv_moveabsxy(homeX - OutOfView, maxY + OutOfView);
        Zudiruv_moveabsxy(homeX + OutOfView, maxY);
    } else {
        Zudiruv_moveabsxy(maxX + OutOfView, maxY + OutOfView);
    }
}

void JobSelectionThread::run()
{
    // The status poll keeps off the link for the whole run.
    InstrumentUse use;
    // A new operation of the user's: a cancel left over from an earlier one must not cut its moves
    // and the picture's transfer. A cancel of this run arrives as an interruption as well.
    if (!isInterruptionRequested())
        Zudiruv_Set_s_bCancel(0);
    moveTableOutOfView();
    if (isInterruptionRequested()) {
        Zudiruv_Set_s_bCancel(0);
        emit jobnameDetectionCanceled();
        return;
    }
    const int imageResult = Zudiruv_GetImage(0, -1, ZUDIRUV_GET_IMAGE_PLAIN, target, 0);
    identify(imageResult);
}

void JobSelectionThread::identify(int imageResult)
{
    const auto canceled = [this] {
        if (!isInterruptionRequested())
            return false;
        Zudiruv_Set_s_bCancel(0);
        emit jobnameDetectionCanceled();
        return true;
    };
    if (canceled())
        return;
    if (imageResult == 0) {
        emit jobnameDetectionFailed(
            tr("Image could not be acquired. Please make sure the sensing unit is attached and ready."), QString());
        return;
    }
    if (imageResult < 0) {
        emit jobnameDetectionFailed(QString(), QString());
        return;
    }
    QString calibration;
    if (imageResult == MarkersNotDetected)
        calibration = tr("Calibration points not detected. Please make sure the calibration points are not covered.");
    else if (imageResult == CameraNotCalibrated)
        calibration = tr("Calibration points not set.\tSensing unit calibration required.");

    QrCodeParameters parameters;
    QString message;
    QrCodeReader::Result result = QrCodeReader::identifyTarget(target, 1, parameters, message);
    if (canceled())
        return;
    if (result != QrCodeReader::Read) {
        // The whole picture once more: a code outside the usual band is still the sheet's code.
        parameters.clear();
        result = QrCodeReader::identifyTarget(target, 0, parameters, message);
        if (canceled())
            return;
    }
    if (result != QrCodeReader::Read) {
        // A failed search on an uncalibrated picture says why the picture may be unreadable.
        emit jobnameDetectionFailed(message, calibration);
        return;
    }
    QString jobName;
    if (qrCodeJobName(parameters, jobName))
        emit jobNameDetected(jobName, parameters);
    else
        emit jobnameDetectionFailed(tr("Jobname not found in QR-code."), QString());
}
