// The QC report of an output-control measurement: the last page of the output-control wizard, with
// a preview of the report, and the same step headless for the job lists, the handheld sync and the
// pass digit of stored measurement names. It judges the measurement (QcEvaluation), fills the QC
// template through the template parser, prints the report to a PDF beside the measurement and has
// the report library write the report XML.
#pragma once

#include "reports/GPDFTemplateParser.h"
#include "reports/QcEvaluation.h"
#include "reports/QcReportFields.h"
#include "reports/GStepReportPage.h"

#include <QImage>
#include <QVariant>

class GBaseWizard;
class ReportEngineInterface;
struct DataSetInfo;

class GStepRptQCReport : public GStepReportPage, public QcEvaluation {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::QcReport;
    StepKind stepKind() const override { return Kind; }

    GStepRptQCReport(bool noUi, GBaseWizard* wizard);
    // Stops a running template fill first and waits for it.
    ~GStepRptQCReport() override;

    void enterStep() override;

    // The wizard's job loaded; a failure is shown in a box and false returned. A job without a
    // measurement yet is usable.
    bool checkJobData();
    // The headless report of a stored measurement of `job`; every failure is told.
    void reportStoredMeasurement(Job* job, const QString& measurementFile, const QString& condition);
    void generateReport();
    // False, told, when the engine or the template could not be loaded.
    bool createReportEngine(const QString& templatePath);
    void splitPatchTable();
    QString reportTemplateName() const;
    // The shipped or user's template of the job's report type.
    QString reportTemplatePath() const;
    void updateReferenceInfo(Job* job);

    // Picture operations of the template's fields.
    QImage criterionImage(int criterionId) const;
    QImage patchVerdictImage(const QStringList& list, int recNo) const;
    QImage patchColorImage(const QStringList& list, int recNo) const;
    QImage globalVerdictImage() const;

    // The headless form's engine; the page form prints through the preview's.
    ReportEngineInterface* report = nullptr;
    bool ready = false;
    bool showPrintDialog = true;
    QString referenceInfo;
    // The report design the file-settings page hands over: the logo and the verdict texts.
    QString logoPath;
    QString okText;
    QString warningText;
    QString errorText;
    GPDFTemplateParser parser;
    int reportDone = 0;
    QcPatchTable patchTable;

signals:
    void startParsing();

public slots:
    void setValue(const int recNo, const QString paramName, QVariant& paramValue, const int reportPage);
    void setValueImage(const int recNo, const QString& paramName, QImage& image, const int reportPage);
    void UpdateStatistics();
    void PrintReport() override;
    void setDataSetInfo(DataSetInfo& dsInfo);

protected:
    const QcEvaluation& evaluation() const override { return *this; }

private:
    void connectEngine(ReportEngineInterface* engine);
    // Loads the template into `engine`; a template that is missing or not whole is told.
    bool loadTemplate(ReportEngineInterface* engine, const QString& templatePath);
    void writeReportXml(const QString& jobFile, const QString& measurement);
    QImage pictureFile(const QString& name) const;
};
