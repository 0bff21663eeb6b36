/*
 * Gives a report step its page and its way to a PDF: the page form gets a preview and a hidden
 * failure line, the headless form neither. A derived step resets the page, loads a template into
 * an engine, has answerEngine route the engine's questions to its own slots and finishes with
 * writePdf. File names come from evaluation(), so its measurementPath must be settled before
 * reportFileName is asked. Failures end in failReport or writePdf, which pick the page's line,
 * MissingFiles or reportRunFailure by whether this run stored the measurement and which form is
 * running.
 */
#include "reports/GStepReportPage.h"

#include "evaluation/MissingFiles.h"
#include "foundation/Logs.h"
#include "reportengine/ReportEngineInterface.h"
#include "reports/QcEvaluation.h"
#include "reports/ReportEngineModule.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

GStepReportPage::GStepReportPage(const QString& title, bool noUi, GBaseWizard* wizard, const QString& logName)
    : GBaseStep(title, wizard)
    , noUi(noUi)
    , logName(logName)
{
    // The headless form leaves preview and pdfFailure null, and later methods test those pointers
    // before touching them.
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
    ReportEngineFactory* engines = ReportEngineModule::factory();
    // Without the plugin, preview stays null while pdfFailure exists; resetPage relies on that
    // pair to keep this reason on the page.
    if (!engines) {
        pdfFailure->setText(ReportEngineModule::error());
        pdfFailure->show();
        return;
    }
    preview = engines->createPreview(this);
    layout->addWidget(preview->widget());
    connect(preview->printButton(), &QToolButton::clicked, this, &GStepReportPage::PrintReport);
    preview->printButton()->setEnabled(false);
}

ReportEngineInterface* GStepReportPage::createEngine()
{
    ReportEngineFactory* engines = ReportEngineModule::factory();
    return engines ? engines->createEngine(this) : nullptr;
}

void GStepReportPage::answerEngine(ReportEngineInterface* engine,
    std::initializer_list<std::pair<const char*, const char*>> questions)
{
    QObject* asking = engine->object();
    disconnect(asking, nullptr, this, nullptr);
    // SIGNAL() puts a code character before the signature, so signal + 1 logs the plain name. The
    // connection must be direct because the slots answer through reference arguments, which the
    // engine reads once its signal returns.
    for (const auto& [signal, slot] : questions)
        if (!connect(asking, signal, this, slot, Qt::DirectConnection))
            writeErrorLog(QStringLiteral("%1: the report engine does not ask %2").arg(logName, QLatin1String(signal + 1)));
}

bool GStepReportPage::commandLineRun() const
{
    return wizard && wizard->commandLineRun;
}

void GStepReportPage::runOneClick()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host)
        return;
    for (QAbstractButton* button : {host->nextButton(), host->previousButton(), host->homeButton()})
        if (button)
            button->setEnabled(true);
}

void GStepReportPage::resetPage()
{
    if (preview)
        preview->printButton()->setEnabled(false);
    if (pdfFailure && preview)
        pdfFailure->hide();
}

QString GStepReportPage::pageMeasurementPath() const
{
    const QString folder = evaluation().measurementsFolder();
    if (lastMeasurement.isEmpty())
        return folder + QStringLiteral("/lastMeasurement.bin");
    // In a command-line run lastMeasurement already carries its path, so "/out/a" becomes
    // "/out/a.bin"; otherwise "a" is looked up in the measurements folder.
    if (commandLineRun())
        return lastMeasurement + QStringLiteral(".bin");
    return folder + '/' + lastMeasurement + QStringLiteral(".bin");
}

QString GStepReportPage::reportFileName() const
{
    const QString folder = evaluation().measurementsFolder();
    const QFileInfo measurement(evaluation().measurementPath);
    if (!measurement.isFile())
        return folder + QStringLiteral("/lastReport");
    // A command-line run may store its measurement outside the measurements folder.
    if (commandLineRun())
        return measurement.absolutePath() + '/' + measurement.completeBaseName();
    // completeBaseName drops just the last suffix, so "sheet.v2.bin" gives the stem "sheet.v2".
    return folder + '/' + measurement.completeBaseName();
}

bool GStepReportPage::writePdf(ReportEngineInterface* engine, bool open)
{
    const QString path = reportFileName() + QStringLiteral(".pdf");
    if (engine && engine->printPDF(path, open)) {
        pdfPath = path;
        return true;
    }
    // Clearing the path keeps an earlier PDF from passing for the result of this attempt.
    pdfPath.clear();
    writeErrorLog(QStringLiteral("%1: the PDF report %2 could not be written").arg(logName, path));
    // The stored case comes first because it has to name the kept measurement as well; failReport
    // then does both the page and the box. A null engine means the plugin's own error is the
    // reason.
    if (storedByThisRun()) {
        failReport(QString(), engine ? engine->fileError() : ReportEngineModule::error(), reportFiles(false));
    } else if (!pdfFailure) {
        // Nobody looks at a headless report but the user who asked for it.
        reportRunFailure(wizard, nullptr, tr("Tessora"),
                         tr("The PDF report could not be written to %1.").arg(QDir::toNativeSeparators(path)), false);
    } else {
        // Without the engine the page already says why; that reason stays.
        if (engine)
            pdfFailure->setText(tr("The PDF report could not be written to %1.").arg(path));
        pdfFailure->show();
    }
    return false;
}

void GStepReportPage::failReport(const QString& title, const QString& text, const QStringList& missing)
{
    writeErrorLog(QStringLiteral("%1: %2").arg(logName, text));
    // The measurement is kept all the same: the user, or a command-line run's caller, learns which,
    // as when its profiling files are missing.
    const bool stored = !missing.isEmpty() && storedByThisRun();
    // Both conditions are needed: without a list of missing files there is nothing to set against
    // the kept measurement, and the plain text is shown.
    const QString shown = stored ? MissingFiles::text(reportedMeasurement(), missing, text) : text;
    if (pdfFailure) {
        pdfFailure->setText(shown);
        pdfFailure->show();
    }
    if (stored)
        MissingFiles::report(reportedMeasurement(), missing, text);
    else
        reportRunFailure(wizard, nullptr, title, text, false);
}

QStringList GStepReportPage::reportFiles(bool withXml) const
{
    const QString stem = reportFileName();
    if (withXml)
        return {stem + QStringLiteral(".pdf"), stem + QStringLiteral(".xml")};
    return {stem + QStringLiteral(".pdf")};
}

bool GStepReportPage::storedByThisRun() const
{
    return !noUi && wizard && wizard->isMeasurementStored();
}

QString GStepReportPage::reportedMeasurement() const
{
    // The headless form was handed its path, while the page derives it from the wizard's last
    // measurement.
    return noUi ? evaluation().measurementPath : pageMeasurementPath();
}
