// The QC report of an output-control measurement: the last page of the output-control wizard, with
// a preview of the report, and the same step headless for the job lists, the handheld sync and the
// pass digit of stored measurement names. It judges the measurement (QcEvaluation), fills the QC
// template through the template parser, prints the report to a PDF beside the measurement and has
// the report library write the report XML.
#pragma once

#include "reports/GPDFTemplateParser.h"
#include "reports/QcEvaluation.h"
#include "reports/QcReportFields.h"
#include "wizard/GBaseStep.h"

#include <QImage>
#include <QVariant>

class GBaseWizard;
class QLabel;
class RptEngine;
class RptPreviewWidget;
struct DataSetInfo;

class GStepRptQCReport : public GBaseStep, public QcEvaluation {
    Q_OBJECT

public:
    GStepRptQCReport(bool noUi, GBaseWizard* wizard);
    // Stops a running template fill first and waits for it.
    ~GStepRptQCReport() override;

    void enterStep() override;
    void leaveStep() override {}
    bool isFinalStep() const override { return false; }
    GBaseStep* activeStep() override { return this; }
    void runOneClick() override;
    void onGEvent(GEvent*, QObject*) override {}
    void loadFromTemplate() override {}
    void instrumentConnectionChanged(bool) override {}

    // The wizard's job loaded; a failure is shown in a box and false returned. A job without a
    // measurement yet is usable.
    bool checkJobData();
    void generateReport();
    // The report's path without extension, beside the measurement.
    QString reportFileName() const;
    void createReportEngine(const QString& templatePath);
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
    RptEngine* report = nullptr;
    RptPreviewWidget* preview = nullptr;
    bool ready = false;
    bool noUi;
    bool showPrintDialog = true;
    QString referenceInfo;
    QString lastMeasurement;
    // The report design the file-settings page hands over: the logo and the verdict texts.
    QString logoPath;
    QString okText;
    QString warningText;
    QString errorText;
    GPDFTemplateParser parser;
    int reportDone = 0;
    QcPatchTable patchTable;
    // Where the last PDF went; empty when it could not be written.
    QString pdfPath;

signals:
    void startParsing();

public slots:
    void setValue(const int recNo, const QString paramName, QVariant& paramValue, const int reportPage);
    void setValueImage(const int recNo, const QString& paramName, QImage& image, const int reportPage);
    void UpdateStatistics();
    void PrintReport();
    void setDataSetInfo(DataSetInfo& dsInfo);

private:
    bool commandLineRun() const;
    void connectEngine(RptEngine* engine);
    bool writePdf(RptEngine* engine, bool open);
    void writeReportXml(const QString& jobFile, const QString& measurement, bool showFailure);
    QImage pictureFile(const QString& name) const;
    QLabel* pdfFailure = nullptr;
};
