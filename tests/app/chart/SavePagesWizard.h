// The chart wizard's save pages (Recognize Target, File Settings, Finalize) in a window whose cloud
// account reads as connected, for the screenshot programs.
#pragma once

#include "../wizard/TestWizard.h"

#include "chart/files/GStepFileSettings.h"
#include "chart/files/GStepFinalize.h"
#include "chart/recognition/GStepRecognizeTarget.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"

class ConnectedWindow : public TestMainWindow {
public:
    QString cloudStatusText() const override { return QStringLiteral("Connected"); }
};

class PagesWizard : public GBaseWizard {
public:
    explicit PagesWizard(QWidget* window) : GBaseWizard(window, QStringLiteral("Chart Measurement")) { createSteps(false); }
    // The pages shown in `window`, `size`, working on the chart job "Press proof" of a new record.
    static PagesWizard* shownWithJob(ConnectedWindow& window, QSize size)
    {
        window.resize(size);
        auto* wizard = new PagesWizard(&window);
        window.stack->addWidget(wizard);
        window.stack->setCurrentWidget(wizard);
        wizard->jobKind = Utils::ChartKind;
        wizard->job = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
        wizard->job->createDefaultTarget();
        wizard->job->name = QStringLiteral("Press proof");
        wizard->jobSelected = true;
        return wizard;
    }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    GStepFileSettings* files = nullptr;
    GStepFinalize* finalize = nullptr;
    GStepRecognizeTarget* recognize = nullptr;

protected:
    void createSteps(bool) override
    {
        addStep(recognize = new GStepRecognizeTarget(this), AllModes);
        addStep(files = new GStepFileSettings(this), AllModes);
        addStep(finalize = new GStepFinalize(this), AllModes);
    }
};
