// The worker of the recognition page: has the device library find the target and its patch centres
// in the job's camera picture, counts the centres it wrote and reports them; in continuous measuring
// it can hand back the centres kept from an earlier page instead. It talks to the page only through
// queued signals.
#pragma once

#include "foundation/GThread.h"

#include <QString>

#include <array>
#include <functional>

struct ZudiruvTarget;

class GStepRecognizeTargetThread : public GThread {
    Q_OBJECT

public:
    enum Mode { Recognize = 0, ReuseCentres = 2 };

    // The instrument operations of a run; tests replace them.
    struct Instrument {
        std::function<int()> tableMaxX;
        std::function<void(int x, int y)> move;
        std::function<void(const char* command)> send;
        std::function<int(ZudiruvTarget* target)> recognize;
    };
    static Instrument deviceLibrary();

    GStepRecognizeTargetThread();
    GStepRecognizeTargetThread(const QString& jobName, ZudiruvTarget* target);

    void setJobFolders(const QString& name);
    void resetRecognitionArea();

    bool stoppedOnRequest = false;
    int mode = Recognize;
    std::array<float, 8> recognitionArea{};
    int waitSeconds = 10;
    // The pause between the centres and the result, so that the page draws them first.
    int resultPauseMs = 2000;
    int centersCount = 0;
    // Why the last run failed before the library was asked; empty otherwise.
    QString failureText;
    Instrument instrument = deviceLibrary();

    QString jobName;
    QString jobFolder;
    QString inputPicture;
    QString inputFolder;
    QString outputFolder;

signals:
    void progressSplashScreen(QString operation);
    void patchCentersRecognized(bool recognized, QString filePath, int centersNumber);
    void loadingFinished(bool recognized);

protected:
    void run() override;

private:
    void recognizeTarget();
    bool recognizeOnce();
    void lowerHeadOnce();

    ZudiruvTarget* target = nullptr;
};
