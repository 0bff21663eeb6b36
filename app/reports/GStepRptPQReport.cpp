#include "reports/GStepRptPQReport.h"

#include "foundation/Logs.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptPreviewWidget.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QToolButton>
#include <QVBoxLayout>

GStepRptPQReport::GStepRptPQReport(bool noUi, GBaseWizard* wizard)
    : GBaseStep(tr("PQ Report"), wizard)
    , noUi(noUi)
{
    if (wizard)
        jobsManager = wizard->getJobsManager();
    if (noUi)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pdfFailure = new QLabel(this);
    pdfFailure->setObjectName(QStringLiteral("labelPdfFailure"));
    pdfFailure->setStyleSheet(QStringLiteral("color: #c00000; padding: 4px;"));
    pdfFailure->setWordWrap(true);
    pdfFailure->hide();
    layout->addWidget(pdfFailure);
    preview = new RptPreviewWidget(this, QString());
    layout->addWidget(preview);
    connect(preview->printButton(), &QToolButton::clicked, this, &GStepRptPQReport::PrintReport);
    preview->printButton()->setEnabled(false);
}

GStepRptPQReport::~GStepRptPQReport() = default;

bool GStepRptPQReport::commandLineRun() const
{
    return wizard && wizard->commandLineRun;
}

void GStepRptPQReport::runOneClick()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host)
        return;
    for (QAbstractButton* button : {host->nextButton(), host->previousButton(), host->homeButton()})
        if (button)
            button->setEnabled(true);
}

void GStepRptPQReport::enterStep()
{
    valuesReady = false;
    if (!noUi) {
        preview->printButton()->setEnabled(false);
        pdfFailure->hide();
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
    QString path = measurementPath;
    if (!noUi) {
        if (lastMeasurement.isEmpty())
            path = measurementsFolder() + QStringLiteral("/lastMeasurement.bin");
        else if (commandLineRun())
            path = lastMeasurement + QStringLiteral(".bin");
        else
            path = measurementsFolder() + '/' + lastMeasurement + QStringLiteral(".bin");
    }
    updateStatistics(path);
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

QString GStepRptPQReport::reportFileName() const
{
    const QFileInfo measurement(measurementPath);
    if (!measurement.isFile())
        return measurementsFolder() + QStringLiteral("/lastReport");
    // A command-line run may store its measurement outside the measurements folder.
    if (commandLineRun())
        return measurement.absolutePath() + '/' + measurement.completeBaseName();
    return measurementsFolder() + '/' + measurement.completeBaseName();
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
    writePdf(false);
}

bool GStepRptPQReport::writePdf(bool open)
{
    const QString path = reportFileName() + QStringLiteral(".pdf");
    if (currentEngine()->printPDF(path, open)) {
        pdfPath = path;
        return true;
    }
    pdfPath.clear();
    writeErrorLog(QStringLiteral("PQ report: the PDF report %1 could not be written").arg(path));
    if (pdfFailure) {
        pdfFailure->setText(tr("The PDF report could not be written to %1.").arg(path));
        pdfFailure->show();
    }
    return false;
}

void GStepRptPQReport::PrintReport()
{
    if (currentEngine())
        writePdf(true);
}
