// The tools page's hold on the sensing-unit calibration tool: the wizard lives as long as this.
#pragma once

#include <QObject>

#include <memory>

class CalibrationToolWizard;
class QWidget;

class SensingUnitCalibrationTool : public QObject {
public:
    SensingUnitCalibrationTool(QWidget* toolsPage, CalibrationToolWizard* wizard);
    ~SensingUnitCalibrationTool() override;

    CalibrationToolWizard* wizard() const { return calibrationWizard.get(); }
    QWidget* toolsPage() const { return page; }

private:
    QWidget* page; // not owned
    std::unique_ptr<CalibrationToolWizard> calibrationWizard;
};
