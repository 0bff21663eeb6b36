// The "Recognize Target" page of camera instruments: shows the camera picture of the inserted chart,
// has its worker recognise the patch centres, draws them, and offers three corrections when the
// result is wrong (retake the picture, limit the search to a rectangle, click the four corners).
// Leaving writes the table positions of the centres that the measuring thread reads; a failed
// recognition can be sent to the maker.
#pragma once

#include "chart/recognition/GStepRecognizeTargetThread.h"
#include "chart/recognition/GStepRecognizeTargetView.h"
#include "web/HttpTransportModule.h"
#include "wizard/GBaseStep.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include "ui_StepRecognizeTarget.h"

#include <QPointer>

#include <memory>

class QAbstractButton;
struct ZudiruvTarget;

class GStepRecognizeTarget : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::RecognizeTarget;
    StepKind stepKind() const override { return Kind; }

    explicit GStepRecognizeTarget(GBaseWizard* wizard);
    static QString pageTitle();

    void enterStep() override;
    void leaveStep() override;
    void instrumentConnectionChanged(bool connected) override;
    void cancelStep() override;

    void startRecognition();
    void launchRecognitionThread();
    void resetPicture(bool showPlaceholder);
    void resetRecognitionStatus();
    void finishRecognitionProgress();
    void showEditOptions(bool pictureMissing);
    void showHint(const QString& text);
    void handleRecognitionSuccess();
    void handleRecognitionFailure();
    bool writeManualPatchCenters(const QList<QPointF>& centres);
    // Writes the table positions; false (after a critical box) when they could not be written.
    bool imageToDeviceCoordinates();
    void uploadFailedRecognition(const QString& comment);
    bool writeChartInfo(const QString& path);

    Ui::StepRecognizeTarget ui;
    GStepRecognizeTargetView* view;
    std::shared_ptr<GStepRecognizeTargetThread> thread;
    QString jobName;
    int patchesX = 0;
    int patchesY = 0;
    bool changesPending = false;
    bool recognitionSucceeded = false;
    HttpClient network{&HttpTransportModule::factory};
    // The last upload while it runs.
    QPointer<HttpReply> upload;

public slots:
    void cancelProcess();
    void chartPictureZoomIn();
    void chartPictureZoomOut();
    void onAdjustTargetLimits();
    void onRerunRecognition();
    void onSelectTargetCorners();
    void changeButtonsAvailabilityForCornersPoints();
    void changeButtonsAvailabilityForTargetLimits();
    void editDoneAndStartRerun();
    void discardChanges(bool redrawPatchCenters = true);
    void discardResetAndStartButtons();
    void reRunRecognition(bool retakePicture);
    void moveToHomePosition();
    void displayPictureStatusLabel(bool result);
    void drawRecognizedPatchCenters(bool result, const QString& filePath, int numberOfRecognizedPatches);
    void errorNewImageRequired();
    void setCornersPointsToImage(float x, float y, float width, float height);
    void showAdditionalOptions();
    void stopFlowOnCancel();
    void targetRecognitionFinished(bool targetRecognized);
    void showCurrentTaskInSplashScreen(const QString& operation);

private:
    enum Option { Retake, TargetLimits, Corners };
    enum StatusIcon { Progress, Done, Error };

    ZudiruvTarget* target() const;
    bool continuousReuse() const; // continuous measuring modes 5 and 6
    bool spectralUnitMissing();
    bool confirmOptionSwitch(QAbstractButton* optionButton);
    void setStatusIcon(StatusIcon icon);
    void setNavigation(bool next, bool previousAndHome);
    void offerRetake();
    void restartOnSamePicture();
};
