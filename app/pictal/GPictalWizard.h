// The image-quality (Pictal) wizard: the job list by printer, the image-quality templates, the
// chart definition, the report settings, the measurement settings, the chart workflow's measuring
// pages, the file settings and the PQ report, each shown in the modes its mask names.
#pragma once

#include "wizard/JobListWizard.h"

#include <memory>

class ChartCollection;

class GPictalWizard : public JobListWizard {
    Q_OBJECT

public:
    // The page masks, in stack order.
    enum Mask : quint16 {
        JobListMask = 79,
        TemplatesMask = 3,
        ChartDefinitionMask = 2,
        ReportSettingsMask = 10,
        MeasurementSettingsMask = 10,
        InsertTargetMask = 76,
        ManualPositioningMask = 12,
        MeasureTargetMask = 76,
        FileSettingsMask = 11,
        PqReportMask = 76,
    };

    // Without a main window (the job dialog's holder of a Pictal job) it builds no pages.
    explicit GPictalWizard(QWidget* mainWindow);
    ~GPictalWizard() override;

    void dispatchGEvent(GEvent event, QObject* watched) override;
    void keyPressed(int key, bool released) override;
    bool compareJobs(Job* a, Job* b, bool strict) override;
    void buildStepList() override;

public slots:
    void InstrumentConnectionEnd(bool connected) override;

protected:
    void createFollowingSteps() override;

private:
    // The wizard's own chart definitions when the main window registered none.
    std::unique_ptr<ChartCollection> ownCharts;
};
