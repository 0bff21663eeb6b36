/*
 * Runs the PQ report from judging to PDF, once per enterStep: statistics are updated, the report
 * values are collected into a map, and generateReport loads the template and prints. The engine
 * asks for field values while it lays out, and setValue answers from that map, so the map must be
 * filled before the engine is connected and the preview updated. The page form borrows the
 * preview's engine; the headless form creates its own and keeps it.
 */
#include "reports/GStepRptPQReport.h"

#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "reportengine/ReportEngineInterface.h"
#include "wizard/GBaseWizard.h"

#include <QDir>
#include <QToolButton>

GStepRptPQReport::GStepRptPQReport(bool noUi, GBaseWizard* wizard)
    : GStepReportPage(tr("PQ Report"), noUi, wizard, QStringLiteral("PQ report"))
{
    if (wizard)
        jobsManager = wizard->getJobsManager();
}

GStepRptPQReport::~GStepRptPQReport() = default;

void GStepRptPQReport::enterStep()
{
    valuesReady = false;
    if (!noUi) {
        resetPage();
        // The wizard may have had no jobs manager yet when the step was constructed, so it is
        // asked again on entry.
        if (wizard && !jobsManager)
            jobsManager = wizard->getJobsManager();
        lastMeasurement = wizard ? wizard->stepValues.value(QStringLiteral("LastMeasurement")).toString() : QString();
        // Only the references and the tolerance set are wanted here: the report shows what it can,
        // and the M-Score needs nothing but the measurement.
        int code = 0;
        loadPqJobData(wizard ? wizard->job : nullptr, QString(), &code);
        // A path left from an earlier visit is dropped; UpdateStatistics works from
        // pageMeasurementPath() in the page form.
        measurementPath.clear();
    }
    UpdateStatistics();
    fillReportValues();
    generateReport();
}

bool GStepRptPQReport::evaluateMeasurement()
{
    return updateStatistics(measurementPath);
}

void GStepRptPQReport::UpdateStatistics()
{
    updateStatistics(noUi ? measurementPath : pageMeasurementPath());
}

void GStepRptPQReport::fillReportValues()
{
    values = reportValues();
    valuesReady = true;
}

void GStepRptPQReport::setValue(const int, const QString paramName, QVariant& paramValue, const int)
{
    static const QStringList Answered = {QStringLiteral("Measurement"), QStringLiteral("Printer"), QStringLiteral("Media"),
        QStringLiteral("MeasurementDevice"), QStringLiteral("TessoraVersion"), QStringLiteral("ToleranceSet"),
        QStringLiteral("MScore"), QStringLiteral("MScoreMeaning")};
    // Date and time share one field: "01.02.2030" and "10:15" become "01.02.2030 / 10:15". A name
    // that matches neither branch leaves paramValue as the engine passed it.
    if (paramName == QLatin1String("DateTime"))
        paramValue = values.value(QStringLiteral("Date")) + QStringLiteral(" / ") + values.value(QStringLiteral("Time"));
    else if (Answered.contains(paramName))
        paramValue = values.value(paramName);
}

QString GStepRptPQReport::reportTemplatePath() const
{
    return Utils::GetPqReportTemplateFolder(pqReportTemplate()) + QStringLiteral("PQReport.xml");
}

ReportEngineInterface* GStepRptPQReport::currentEngine() const
{
    if (noUi)
        return report;
    return preview ? preview->reportEngine() : nullptr;
}

void GStepRptPQReport::generateReport()
{
    if (!valuesReady)
        return;
    // The headless engine is created on the first report and reused afterwards; answerEngine drops
    // its old connections each time.
    if (noUi && !report)
        report = createEngine();
    ReportEngineInterface* engine = currentEngine();
    if (!engine) {
        // A null engine sends writePdf straight to its failure branch, which logs and reports the
        // plugin's error.
        writePdf(nullptr, false);
        return;
    }
    if (!engine->loadReport(reportTemplatePath())) {
        // Without its template the engine would print an empty page and call it the report.
        failReport(QString(),
                   tr("The report template %1 could not be read.").arg(QDir::toNativeSeparators(reportTemplatePath())),
                   reportFiles(false));
        return;
    }
    // The slots must be connected before updatePreview and writePdf, since both make the engine
    // lay out the template and ask for its values.
    answerEngine(engine, {{SIGNAL(setValue(int,QString,QVariant&,int)), SLOT(setValue(int,QString,QVariant&,int))}});
    if (!noUi) {
        preview->updatePreview();
        preview->printButton()->setEnabled(true);
    }
    // The stored measurement stays: the job list and the report library read it where it is.
    writePdf(engine, false);
}

void GStepRptPQReport::PrintReport()
{
    if (ReportEngineInterface* engine = currentEngine())
        writePdf(engine, true);
}
