/*
 * Runs one recognition in a worker thread: run() clears the last outcome, then the mode decides
 * between asking the device library for the patch centres and reporting the centres file already
 * in the output folder. Both paths count the lines of the same patch_centers.txt and, on success,
 * emit patchCentersRecognized, pause, and then emit loadingFinished. The mode, recognition area
 * and wait are plain members read without a lock, so they have to be set before the thread starts.
 */
#include "chart/recognition/GStepRecognizeTargetThread.h"

#include "chart/camera/RecognitionFiles.h"
#include "foundation/Logs.h"
#include "wizard/InstrumentParking.h"

#include "kandrel/camera.h"
#include "kandrel/link.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the head is lowered before the first recognition, clear of the sheet.
constexpr int LowerHeadInsetX = 200;
constexpr int LowerHeadY = 100;

} // namespace

GStepRecognizeTargetThread::Instrument GStepRecognizeTargetThread::deviceLibrary()
{
    return {[] { return Zudiruv_Get_s_nXYTableMaxX(); }, [](int x, int y) { Zudiruv_moveabsxy(x, y); },
        [](const char* command) { Zudiruv_SendCommand(command); },
        [](ZudiruvTarget* target) { return Zudiruv_RecognizeTarget(target); }};
}

GStepRecognizeTargetThread::GStepRecognizeTargetThread()
    : GStepRecognizeTargetThread(QStringLiteral("DefaultJob"), nullptr)
{
}

GStepRecognizeTargetThread::GStepRecognizeTargetThread(const QString& name, ZudiruvTarget* jobTarget)
    : target(jobTarget)
{
    // Replaces the array's initial zeros, so a new worker passes eight times -1 to the library
    // until an area is set.
    resetRecognitionArea();
    setJobFolders(name);
}

void GStepRecognizeTargetThread::setJobFolders(const QString& name)
{
    jobName = name;
    jobFolder = RecognitionFiles::jobFolder(name);
    inputPicture = RecognitionFiles::inputPicture(name);
    inputFolder = jobFolder + QStringLiteral("/Input/");
    outputFolder = RecognitionFiles::outputFolder(name);
}

void GStepRecognizeTargetThread::resetRecognitionArea()
{
    recognitionArea.fill(-1.0f);
}

void GStepRecognizeTargetThread::run()
{
    stoppedOnRequest = false;
    failureText.clear();
    recognizeTarget();
}

void GStepRecognizeTargetThread::lowerHeadOnce()
{
    if (headLowered() || target->Use_AutoRecognition > 0)
        return;
    // The move comes before the command: with a table maximum of 3000 the head goes to x 2800, y
    // 100 first.
    instrument.move(instrument.tableMaxX() - LowerHeadInsetX, LowerHeadY);
    instrument.send("D\r");
    setHeadLowered(true);
}

bool GStepRecognizeTargetThread::recognizeOnce()
{
    // The library names the recognition folder after the record's job name; a cut name would
    // point it at another job's folder.
    const QByteArray name = jobName.toLatin1();
    // One byte stays free for the terminating zero: a field of 32 bytes takes 31 characters and
    // refuses 32.
    if (name.size() >= static_cast<int>(sizeof target->Job_Name)) {
        failureText = tr("The job name is too long for target recognition (at most %1 characters).", "Tessora")
                          .arg(sizeof target->Job_Name - 1);
        writeErrorLog(failureText);
        return false;
    }
    lowerHeadOnce();
    // The result is judged by counting lines in the output file, so centres left from an earlier
    // run must be gone before the library is called.
    RecognitionFiles::removeOutput(jobName);
    std::memset(target->Job_Name, 0, sizeof target->Job_Name);
    std::memcpy(target->Job_Name, name.constData(), static_cast<std::size_t>(name.size()));
    std::copy(recognitionArea.begin(), recognitionArea.end(), std::begin(target->ImageSection.frameCorners));
    instrument.recognize(target);
    const QString centres = outputFolder + QStringLiteral("image/patch_centers.txt");
    centersCount = RecognitionFiles::countPatchLines(centres);
    // A stop request is seen only after the library call has returned; its result is then dropped,
    // and stoppedOnRequest tells this apart from a failed recognition.
    if (isInterruptionRequested()) {
        stoppedOnRequest = true;
        return false;
    }
    if (centersCount == 0)
        return false;
    emit patchCentersRecognized(true, centres, centersCount);
    msleep(static_cast<unsigned long>(resultPauseMs));
    return true;
}

void GStepRecognizeTargetThread::recognizeTarget()
{
    // The default constructor leaves the target null; the run still ends with loadingFinished, so
    // a receiver is not left waiting.
    if (!target) {
        emit loadingFinished(false);
        return;
    }
    emit progressSplashScreen(tr("Recognizing target", "Tessora"));
    switch (mode) {
    case Recognize:
        emit loadingFinished(recognizeOnce());
        return;
    case ReuseCentres: {
        msleep(static_cast<unsigned long>(waitSeconds) * 1000);
        // The kept file's own count, so that kept centres read as complete.
        const QString centres = outputFolder + QStringLiteral("image/patch_centers.txt");
        centersCount = RecognitionFiles::countPatchLines(centres);
        emit patchCentersRecognized(true, centres, centersCount);
        msleep(static_cast<unsigned long>(resultPauseMs));
        emit loadingFinished(true);
        return;
    }
    default:
        emit loadingFinished(false);
    }
}
