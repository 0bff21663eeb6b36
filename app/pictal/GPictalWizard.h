// The image-quality (Pictal) wizard: the job list by printer, the image-quality templates, the
// chart definition, the report settings, the measurement settings, the chart workflow's measuring
// pages, the file settings and the PQ report, each shown in the modes its mask names.
#pragma once

#include "chart/wizards/PrinterJobWizard.h"

class GPictalWizard : public PrinterJobWizard {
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

protected:
    void createFollowingSteps() override;
};
