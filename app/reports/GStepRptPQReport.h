// The PQ report of an image-quality measurement: the last page of the image-quality wizard, with a
// preview of the report, and the same step headless for the job list's "Show PQ Report". It judges
// and scores the stored measurement (PqEvaluation), answers the values of the PQ report template
// and prints the report to a PDF beside the measurement, which it keeps.
#pragma once

#include "reports/PqEvaluation.h"
#include "reports/GStepReportPage.h"

#include <QMap>
#include <QVariant>

class GBaseWizard;
class ReportEngineInterface;

class GStepRptPQReport : public GStepReportPage, public PqEvaluation {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::PqReport;
    StepKind stepKind() const override { return Kind; }

    GStepRptPQReport(bool noUi, GBaseWizard* wizard);
    ~GStepRptPQReport() override;

    // The page form reads the wizard's job and its last measurement; the headless form reports on
    // what loadPqJobData or loadPqMeasurementAndReference loaded.
    void enterStep() override;

    // Loads the measurement at the measurement path and gives the verdict (windowless use); false
    // when the file cannot be read.
    bool evaluateMeasurement();
    void fillReportValues();
    // The template of the job's report template folder ("Fogra_M-Score" when it has none).
    QString reportTemplatePath() const;
    void generateReport();

    QMap<QString, QString> values;
    bool valuesReady = false;

public slots:
    void setValue(const int recNo, const QString paramName, QVariant& paramValue, const int reportPage);
    void UpdateStatistics();
    void PrintReport() override;

protected:
    const QcEvaluation& evaluation() const override { return *this; }

private:
    ReportEngineInterface* currentEngine() const;

    // The headless form's engine; the page prints through the preview's.
    ReportEngineInterface* report = nullptr;
};
