// A main window (with a debug-mode switch) and a wizard holding the file-settings and finalize
// pages, with a selected job of kind 3 whose unchanged copy the wizard keeps.
#pragma once

#include "ChartStepFixture.h"

#include "chart/files/GStepFileSettings.h"
#include "chart/files/GStepFinalize.h"

class DebugMainWindow : public TestMainWindow {
public:
    bool debugMode() const override { return debug; }
    bool debug = false;
};

class SavePagesWizard : public GBaseWizard {
public:
    explicit SavePagesWizard(QWidget* mainWindow)
        : GBaseWizard(mainWindow, QStringLiteral("Chart wizard"))
    {
        createSteps(false);
    }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

    GStepFileSettings* files = nullptr;
    GStepFinalize* finalize = nullptr;

protected:
    void createSteps(bool) override
    {
        addStep(files = new GStepFileSettings(this), AllModes);
        addStep(finalize = new GStepFinalize(this), AllModes);
    }
};

class ChartWizardPagesFixture : public ChartStepFixture {
protected:
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        debugWindow = std::make_unique<DebugMainWindow>();
        pages = new SavePagesWizard(debugWindow.get());
        debugWindow->stack->addWidget(pages);
        pages->jobKind = Utils::ChartKind;
        pages->job = new Job(Utils::GetChartFolder());
        pages->job->createDefaultTarget();
        pages->job->name = QStringLiteral("Job1");
        pages->selectedJob = new Job(*pages->job);
        heldJob.reset(pages->selectedJob);
        pages->jobSelected = true;
    }
    void TearDown() override
    {
        debugWindow.reset();
        ChartStepFixture::TearDown();
    }

    std::unique_ptr<DebugMainWindow> debugWindow;
    SavePagesWizard* pages = nullptr; // owned by the window's page stack
    std::unique_ptr<Job> heldJob;     // the job list's copy
};
