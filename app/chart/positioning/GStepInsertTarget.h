// The "Insert Target" page: the instruction for the connected family, and a worker that readies
// the instrument (pulls the target in, sets up the measurement, calibrates, takes the camera image
// and checks the sheet's QR code). The worker reports by posted GEvents and asks the user through
// the page, which answers on the GUI thread while the worker waits.
#pragma once

#include "chart/positioning/GThreadInsertTarget.h"
#include "chart/camera/QrCodeReader.h"
#include "wizard/GBaseStep.h"
#include "wizard/WizardHost.h"

#include "ui_GStepInsertTarget.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class Job;
class QMovie;
struct ZudiruvTarget;

class GStepInsertTarget : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::InsertTarget;
    StepKind stepKind() const override { return Kind; }

    explicit GStepInsertTarget(GBaseWizard* wizard);
    static QString pageTitle();
    ~GStepInsertTarget() override;

    void enterStep() override;
    void leaveStep() override;
    void instrumentConnectionChanged(bool connected) override;
    void runOneClick() override;
    void enableNavigation() override;

    // Worker side (GStepInsertTargetRoutine.cpp, GStepInsertTargetQrCheck.cpp): true when the
    // instrument is ready for the measurement.
    bool insertTarget();
    // Asks on the GUI thread and waits for the answer; false when declined or cancelled.
    bool askQuestionFromWorker(const QString& title, const QString& text, const QString& button);
    bool checkQrCodePage();
    bool confirmPageNotMeasured(const QrCodeParameters& parameters);

    // Texts the worker leaves for the page: the status line and an error box.
    QString statusText;
    QString errorText;
    std::atomic<bool> cancelledByUser{false};
    bool imageMovedAside = false;
    // The main window opened the page by itself for a command-line job.
    bool autoStarted = false;
    // The page, not shown in this mode, took the target in while the wizard passed over it; the
    // wizard's next pass finds it done instead of inserting again.
    bool insertedWhilePassedOver = false;

    GThreadInsertTarget worker{this};
    Ui::Step_InsertTarget ui;

    // The set of measured page numbers the measure-target page keeps among the wizard's values.
    static QSet<int> measuredPages(const QVariant& value);

public slots:
    void InsertTargetButtonClicked();
    void CancelButtonClicked();

protected:
    bool event(QEvent* event) override;

private:
    // GUI side.
    void showInstructions();
    static QString keyTableInstruction();
    void showProgressText();
    void moveHomeAndResetImage();
    void updateUnmeasuredPages();
    void showQuestion();
    void runSucceeded();
    void cancelInsert();
    void setNavigationButtonsEnabled(bool enabled);
    bool instrumentConnected() const;
    bool givenMeasurement() const;
    WizardInstrument currentInstrument() const;

    // Worker side.
    Job* job() const;
    ZudiruvTarget* target() const;
    bool wizardCancelled() const;
    void post(int subType);
    bool fail();
    bool succeed();
    bool insertPvq();
    bool insertQmx();
    bool insertPivra();
    bool insertNox();
    bool insertVq();
    bool insertIntoTable();
    bool setUpMeasurement();
    bool setMeasuringMode();
    bool moveToStartPosition();
    void moveTableAside();
    bool preparePivraMeasurement(bool farSide);
    bool captureImage();
    void applyObserverAndIlluminant();

    std::shared_ptr<QMovie> movie;
    QMutex mutex;
    QWaitCondition answerReady;
    QString questionTitle;
    QString questionText;
    QString questionButton;
    bool answer = false;
    bool questionPending = false;
    // A connected table that takes the sheet in when its key is pressed (no family row of its own):
    // the instruction stays up and Cancel ends the wait for the key.
    bool keyTable = false;
    // The instrument as the run began; the worker asks it, not the connection.
    WizardInstrument instrument;
    int tableMaxX = 0;
    int tableMaxY = 0;
    int tableHomeX = 0;
    int tableHomeY = 0;
};
