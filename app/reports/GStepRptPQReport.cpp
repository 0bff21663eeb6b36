#include "reports/GStepRptPQReport.h"

#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptPreviewWidget.h"
#include "wizard/GBaseWizard.h"

#include <QDebug>
#include <QPrintPreviewWidget>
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
        if (wizard && !jobsManager)
            jobsManager = wizard->getJobsManager();
        lastMeasurement = wizard ? wizard->stepValues.value(QStringLiteral("LastMeasurement")).toString() : QString();
        // Only the references and the tolerance set are wanted here: the report shows what it can,
        // and the M-Score needs nothing but the measurement.
        int code = 0;
        loadPqJobData(wizard ? wizard->job : nullptr, QString(), &code);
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
    if (paramName == QLatin1String("DateTime"))
        paramValue = values.value(QStringLiteral("Date")) + QStringLiteral(" / ") + values.value(QStringLiteral("Time"));
    else if (Answered.contains(paramName))
        paramValue = values.value(paramName);
}

QString GStepRptPQReport::reportTemplatePath() const
{
    return Utils::GetPqReportTemplateFolder(pqReportTemplate()) + QStringLiteral("PQReport.xml");
}

RptEngine* GStepRptPQReport::currentEngine() const
{
    return noUi ? report : preview->engine();
}

void GStepRptPQReport::generateReport()
{
    if (!valuesReady)
        return;
    if (noUi && !report)
        report = new RptEngine(this);
    RptEngine* engine = currentEngine();
    if (!engine->loadReport(reportTemplatePath()))
        qDebug() << "Report's file not found";
    // Entering the page again must not answer every field twice.
    disconnect(engine, nullptr, this, nullptr);
    connect(engine, &RptEngine::setValue, this, &GStepRptPQReport::setValue, Qt::DirectConnection);
    if (!noUi) {
        preview->preview()->updatePreview();
        preview->printButton()->setEnabled(true);
    }
    // The stored measurement stays: the job list and the report library read it where it is.
    writePdf(engine, false);
}

void GStepRptPQReport::PrintReport()
{
    if (RptEngine* engine = currentEngine())
        writePdf(engine, true);
}
