// The "Manual Positioning" page: the user drives the measuring head to three reference points of
// the inserted target (markers, corners or corner-patch centres) with scroll bars, spin boxes and
// the arrow keys. Leaving completes the fourth point, writes the corners into the job's record and
// keeps the three points in the job under Pos0, Pos1 or Pos2 for the next run.
#pragma once

#include "chart/positioning/ManualPositioningGeometry.h"
#include "wizard/GBaseStep.h"
#include "wizard/WizardHost.h"

#include "ui_GStepManualPositioning.h"

#include <QButtonGroup>
#include <QString>

struct ZudiruvTarget;

class GStepManualPositioning : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::ManualPositioning;
    StepKind stepKind() const override { return Kind; }

    explicit GStepManualPositioning(GBaseWizard* wizard);
    static QString pageTitle();

    void enterStep() override;
    void leaveStep() override;
    void instrumentConnectionChanged(bool connected) override;
    void runOneClick() override;

    // Arrow keys: 1 up, 2 down, 3 left, 4 right.
    void processKey(int key);

    Ui::StepManualPosition ui;
    QButtonGroup modeGroup;
    ZudiruvTarget* target = nullptr;
    bool ready = true;
    bool useLowerLeft = false;
    int mode = 0;
    int slotTL = 0;
    int slotTR = 1;
    int slotLL = 3;
    int slotLR = 2;
    int cornerX[4] = {};
    int cornerY[4] = {};

public slots:
    void insertTargetLowerChanged(int checked);
    void positioningModeChanged(int mode, bool activated);
    void contactlessModeChanged(int activated);
    void upperLeftSpinBoxXChanged();
    void upperLeftSpinBoxYChanged();
    void upperLeftSliderXChanged(int value);
    void upperLeftSliderYChanged(int value);
    void upperLeftSliderYAction(int action);
    void upperRightSpinBoxXChanged();
    void upperRightSpinBoxYChanged();
    void upperRightSliderXChanged(int value);
    void upperRightSliderYChanged(int value);
    void upperRightSliderYAction(int action);
    void lowerSpinBoxXChanged();
    void lowerSpinBoxYChanged();
    void lowerSliderXChanged(int value);
    void lowerSliderYChanged(int value);
    void lowerSliderYAction(int action);
    void previousCornerBtnClicked();
    void nextCornerBtnClicked();

private:
    enum Corner { First, Second, Third };
    enum Source { SpinX, SpinY, BarX, BarY };
    struct CornerControls {
        QGroupBox* group;
        QLabel* picture;
        QScrollBar* barX;
        QScrollBar* barY;
        QSpinBox* spinX;
        QSpinBox* spinY;
    };

    CornerControls controls(Corner corner) const;
    int thirdSlot() const { return useLowerLeft ? slotLL : slotLR; }
    int slotOf(Corner corner) const;
    PositioningTable table(bool withHead = false) const;
    WizardInstrument instrument() const;
    bool instrumentConnected() const;

    void buildCornerTexts(bool qmxLayout);
    void showCornerTexts();
    void updateModeAvailability();
    void setDefaultCorners();
    void applyRanges(Corner corner);
    void showCorner(Corner corner, int x, int y);
    void setupUpperLeftCorner();
    void setupUpperRightCorner();
    void setupLowerCorner(bool stored);
    void moveHead(int x, int y);
    void moveToUpperLeftCorner();
    void moveToUpperRightCorner();
    void followVisibleCorner();
    void valueChanged(Corner corner, Source source);
    void sliderYAction(Corner corner, int action);
    void showOnly(Corner corner);
    int visibleCorner() const; // -1 when none
    void storePositions();

    // The texts and pictures of the corner groups by mode, for the connected layout.
    QString firstTitle[3], firstPicture[3], secondTitle[3], secondPicture[3];
    QString thirdTitleLowerRight[3], thirdPictureLowerRight[3], thirdTitleLowerLeft[3], thirdPictureLowerLeft[3];
    QString lowerCornerCheckText[3];
};
