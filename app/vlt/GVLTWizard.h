// The output-control (VLT) wizard: the job list by printer, the VLT templates, the chart definition,
// the tolerance set and reference, the measurement settings, the chart workflow's measuring pages,
// the file settings and the QC report, each shown in the modes its mask names.
#pragma once

#include "chart/wizards/PrinterJobWizard.h"

class GVLTWizard : public PrinterJobWizard {
    Q_OBJECT

public:
    // The page masks, in stack order.
    enum Mask : quint16 {
        JobListMask = 79,
        TemplatesMask = 3,
        ChartDefinitionMask = 2,
        ToleranceSetsMask = 11,
        MeasurementSettingsMask = 10,
        InsertTargetMask = 76,
        ManualPositioningMask = 12,
        RecognizeTargetMask = 76,
        MeasureTargetMask = 76,
        FileSettingsMask = 15,
        QcReportMask = 76,
        // File settings and QC report of a command-line run: a stored job in advanced mode only.
        CommandLineReportMask = 8,
    };

    // Without a main window (the job dialog's holder of a VLT job) it builds no pages.
    explicit GVLTWizard(QWidget* mainWindow);

protected:
    void createFollowingSteps() override;
};
