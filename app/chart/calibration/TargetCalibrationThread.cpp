/*
 * Runs one verification on a worker thread: it announces the start, sends the command, blocks
 * until the unit answers or the wait ends, and then emits the finish.
 */
#include "chart/calibration/TargetCalibrationThread.h"

#include "foundation/Constants.h"

#include "kandrel/link.h"
#include "kandrel/settings.h"

namespace {

constexpr int kVerificationSeconds = 120;
constexpr int kReplyOk = 3;

} // namespace

TargetCalibrationThread::TargetCalibrationThread(int targetWidth, int targetHeight, QObject* parent)
    : GThread(parent)
    , width(targetWidth)
    , height(targetHeight)
{
}

QByteArray TargetCalibrationThread::command() const
{
    // A target 300 wide and 200 high gives "apcmp=300,200\r".
    return "apcmp=" + QByteArray::number(width) + ',' + QByteArray::number(height) + '\r';
}

void TargetCalibrationThread::run()
{
    emit verificationStarted();
    Zudiruv_SendString(command().constData());
    const int answer = Zudiruv_WaitFor(kVerificationSeconds, 1);
    // The receive buffer is read only after an "OK"; a null buffer is reported like a missing
    // answer.
    const char* reply = answer == kReplyOk ? Zudiruv_Get_s_RxBuffer() : nullptr;
    emit verificationFinished(reply ? QString::fromLatin1(reply) : Constants::TargetCalibrationFailed);
}
