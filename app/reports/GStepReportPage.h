// What the QC and PQ report steps share: the page form's preview with its print button and the red
// line saying a PDF could not be written, the headless form without them, the stored measurement a
// page reports on, and the PDF beside it. Each step brings its own evaluation of the measurement.
#pragma once

#include "wizard/GBaseStep.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class GBaseWizard;
class QcEvaluation;
class QLabel;
class ReportEngineInterface;
class ReportPreviewInterface;

class GStepReportPage : public GBaseStep {
    Q_OBJECT

public:
    // `logName` names the report in the error log ("QC report", "PQ report").
    GStepReportPage(const QString& title, bool noUi, GBaseWizard* wizard, const QString& logName);

    void leaveStep() override {}
    bool isFinalStep() const override { return false; }
    GBaseStep* activeStep() override { return this; }
    void runOneClick() override;
    void onGEvent(GEvent*, QObject*) override {}
    void loadFromTemplate() override {}
    void instrumentConnectionChanged(bool) override {}

    // The report's path without extension, beside the measurement ("lastReport" without one).
    QString reportFileName() const;

    // Null in the headless form, and when the report engine could not be loaded (the page says so).
    ReportPreviewInterface* preview = nullptr;
    bool noUi;
    QString lastMeasurement;
    // Where the last PDF went; empty when it could not be written.
    QString pdfPath;

public slots:
    virtual void PrintReport() = 0;

protected:
    // The step's judging of the measurement: the QC evaluation or the PQ one.
    virtual const QcEvaluation& evaluation() const = 0;
    bool commandLineRun() const;
    // The measurement the page form reports on: the wizard's last stored one, or "lastMeasurement".
    QString pageMeasurementPath() const;
    // Prints `engine`'s report to reportFileName() + ".pdf", opened when `open`; a failure is logged
    // and, on the page, shown; once the run stored the measurement, as failReport tells it.
    bool writePdf(ReportEngineInterface* engine, bool open);
    // A new engine of the report plugin, owned by this page; null (and logged) when the plugin could
    // not be loaded.
    ReportEngineInterface* createEngine();
    // Lets the page answer the engine's questions: `engine`'s signals, given as SIGNAL() texts, go to
    // this page's slots of the same names, directly (the engine waits for the answers). Earlier
    // answers are dropped first, so that entering the page again does not answer every field twice.
    void answerEngine(ReportEngineInterface* engine, std::initializer_list<std::pair<const char*, const char*>> questions);
    // Before a new report: print disabled, no failure shown.
    void resetPage();
    // A report that could not be made: logged, shown on the page, and told in a box titled `title`
    // (a command-line run ends with it). Once the run has stored the measurement, `text` is why
    // `missing`, the report's files, were not written, and the box names the measurement kept.
    void failReport(const QString& title, const QString& text, const QStringList& missing = {});
    // The report's PDF, and with `withXml` the XML the report library writes beside it.
    QStringList reportFiles(bool withXml) const;
    // The wizard's run stored the measurement this page reports on.
    bool storedByThisRun() const;

    QLabel* pdfFailure = nullptr;

private:
    // The native file of the measurement reported on.
    QString reportedMeasurement() const;

    const QString logName;
};
