// The last page of the sensing-unit calibration tool: the instrument verifies its camera positioning
// on the inserted target and the page says whether the sensing unit is calibrated. With the
// calibration target inserted it also offers the base calibration and that of the additional
// height; those run in the GUI thread, which keeps painting while the unit works.
#pragma once

#include "wizard/GBaseStep.h"

#include <QString>

#include <memory>

class TargetCalibrationThread;
class Ui_Step_TargetCalibration;

class GStepTargetCalibration : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::TargetCalibration;
    StepKind stepKind() const override { return Kind; }

    explicit GStepTargetCalibration(GBaseWizard* wizard);
    ~GStepTargetCalibration() override;

    void enterStep() override;
    void leaveStep() override;
    // A new link: the verification the entry starts, on the unit as it is now.
    void instrumentConnectionChanged(bool connected) override;

    Ui_Step_TargetCalibration* form() const { return ui.get(); }

    std::shared_ptr<TargetCalibrationThread> verifier;
    bool calibrationTargetChosen = false;
    int targetSizeY = 0;
    int targetSizeX = 0;

public slots:
    void beginCalibration();
    void beginAdditionalHeightCalibration();
    void verificationStarted();
    void verificationFinished(QString result);

private:
    struct Calibration {
        const char* command;
        QString progress;
        QString success;
        QString failure;
    };
    void calibrate(const Calibration& calibration);
    void showState(const QString& icon, const QString& text);
    void setNavigationLocked(bool locked);

    std::unique_ptr<Ui_Step_TargetCalibration> ui;
    // Set while a calibration waits for the unit: the window keeps painting then, and nothing may
    // start a second command on the link.
    bool calibrating = false;
};
