/*
 * Takes a measurement through loading, judging, filling the report values and writing both a PDF
 * and an XML. enterStep drives this: it judges the measurement, lets the parser fill its maps and
 * then calls generateReport, which splits the patch columns into a left and a right half before an
 * engine lays out the template. The engine's questions come back to the setDataSetInfo, setValue
 * and setValueImage slots, which answer from the parser's maps and patchTable. The two must
 * therefore stay unchanged while an engine is printing. reportDone goes to 1 when a report attempt
 * has ended, whether or not it produced files.
 */
#include "reports/GStepRptQCReport.h"

#include "foundation/GivenJob.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reportengine/ReportEngineInterface.h"
#include "reports/ReportEngineModule.h"
#include "wizard/GBaseWizard.h"

#include "kandrelvlt/kandrelvlt.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace {

// Columns of the patch table that pictures show.
constexpr int SwatchColumn = 1;
// Counted from 0, so this is the last of the parser's ten patch columns.
constexpr int StatusColumn = 9;

} // namespace

GStepRptQCReport::GStepRptQCReport(bool noUi, GBaseWizard* wizard)
    : GStepReportPage(tr("QC Report"), noUi, wizard, QStringLiteral("QC report"))
    , parser(this)
{
    // Gives the plain tags their empty texts, so that a lookup before the first fill finds an
    // entry.
    parser.resetTagValues();
}

GStepRptQCReport::~GStepRptQCReport()
{
    // The synchronisation worker may still be filling the tags through this step.
    parser.abortAndWait();
}

void GStepRptQCReport::enterStep()
{
    // Stays false on the early returns below; it is set again once a measurement has been judged.
    ready = false;
    if (!noUi) {
        resetPage();
        lastMeasurement = wizard ? wizard->stepValues.value(QStringLiteral("LastMeasurement")).toString() : QString();
        // checkJobData has already told the user why, so nothing is added here.
        if (!checkJobData())
            return;
        updateReferenceInfo(wizard ? wizard->job : nullptr);
    }
    // The tolerance checker is chosen by the job's report type and has to be in place before
    // UpdateStatistics judges against it.
    createToleranceChecker(reportType());
    UpdateStatistics();
    if (!measurementProblem.isEmpty()) {
        // Nothing judged: no PDF, no XML, nothing that could pass for a verdict.
        failReport(tr("VLT wizard"), measurementProblem, reportFiles(true));
        reportDone = 1;
        return;
    }
    ready = true;
    if (noUi && wizard && wizard->job && wizard->job->target) {
        // The condition of the wizard's job wins over the one the caller passed.
        const ZudiruvTarget* t = wizard->job->target;
        // Instrument_Info is a fixed-size field that may be filled without a terminator, so the
        // length is bounded by its size.
        const QString info = QString::fromUtf8(t->Instrument_Info, qsizetype(qstrnlen(t->Instrument_Info, sizeof t->Instrument_Info)));
        const QString key = QStringLiteral("Measurement_Condition=");
        measurementConditionText.clear();
        // Takes the text after the key up to the next comma: "A=1,Measurement_Condition=M1,B=2"
        // gives "M1". Without the key the condition stays empty, and the caller's is not restored.
        if (const qsizetype at = info.indexOf(key); at >= 0)
            measurementConditionText = info.mid(at + key.size()).section(',', 0, 0);
    }
    reportDone = 0;
    // The fill has to come first: generateReport reads succeeded() and the parser's maps.
    parser.fillTagValues();
    generateReport();
}

void GStepRptQCReport::reportStoredMeasurement(Job* storedJob, const QString& measurementFile, const QString& condition)
{
    int code = 0;
    QString measurementCondition = condition;
    // Loads what enterStep expects to find, because the headless form skips checkJobData there.
    // NoMeasurement gets its own message since it can name the path; the other codes are put into
    // words by loadFailureText.
    if (!loadJobData(storedJob, measurementFile, &code, &measurementCondition)) {
        failReport(tr("VLT wizard"), code == NoMeasurement
                                         ? tr("The measurement %1 was not found.").arg(QDir::toNativeSeparators(measurementPath))
                                         : loadFailureText(code));
        return;
    }
    enterStep();
}

bool GStepRptQCReport::checkJobData()
{
    if (wizard && !jobsManager)
        jobsManager = wizard->getJobsManager();
    int code = 0;
    // An empty path is passed because the page chooses its measurement later, so NoMeasurement is
    // the expected outcome and counts as success. Any other code means the job's data could not be
    // loaded.
    if (loadJobData(wizard ? wizard->job : nullptr, QString(), &code, nullptr) || code == NoMeasurement) {
        measurementPath.clear();
        return true;
    }
    if (storedByThisRun()) {
        // The run's measurement is kept whatever its report is judged against: the user, or the
        // command-line run's caller, learns which, and which files of its report are missing and why.
        measurementPath = pageMeasurementPath();
        // reportFiles builds its names from measurementPath, which is why that is set first;
        // otherwise the list could name lastReport. Line breaks become "; " to keep the reason on
        // one line beside the file list.
        failReport(tr("VLT wizard"), loadFailureText(code).replace(QLatin1Char('\n'), QStringLiteral("; ")), reportFiles(true));
        reportDone = 1;
        return false;
    }
    reportRunFailure(wizard, nullptr, tr("VLT wizard"), loadFailureText(code), false);
    return false;
}

void GStepRptQCReport::UpdateStatistics()
{
    updateStatistics(noUi ? measurementPath : pageMeasurementPath());
}

QString GStepRptQCReport::reportTemplateName() const
{
    return reportType();
}

QString GStepRptQCReport::reportTemplatePath() const
{
    return Utils::GetVltReportTemplateFolder(reportTemplateName()) + QStringLiteral("VLTReport.xml");
}

void GStepRptQCReport::updateReferenceInfo(Job* forJob)
{
    if (!forJob)
        return;
    QString name, media;
    forJob->getValue(QStringLiteral("VLTReferenceFile"), name);
    // sizeof counts the literal's terminator, 14 rather than 13, and so also removes the separator
    // after the folder: "VLTReferences/Paper.txt" becomes "Paper.txt".
    if (name.startsWith(QLatin1String("VLTReferences")))
        name.remove(0, qsizetype(sizeof "VLTReferences"));
    forJob->getValue(QStringLiteral("VLTMediaType"), media);
    // A job without the value leaves media empty and falls through to "Media Undefined", as does
    // any other code.
    const QString mediaText = media == QLatin1String("1")   ? QStringLiteral("Media Absolute")
                              : media == QLatin1String("2") ? QStringLiteral("Media Relative")
                                                            : QStringLiteral("Media Undefined");
    referenceInfo = QStringLiteral("VLT Reference: ") + name + QStringLiteral(", ") + mediaText;
}

void GStepRptQCReport::splitPatchTable()
{
    // Must run after each fill and before the engine asks anything, because the row count and the
    // patch pictures come from this copy and not from the parser.
    patchTable = splitPatchColumns(parser.patchColumns());
}

void GStepRptQCReport::connectEngine(ReportEngineInterface* engine)
{
    answerEngine(engine, {{SIGNAL(setDSInfo(DataSetInfo&)), SLOT(setDataSetInfo(DataSetInfo&))},
                             {SIGNAL(setValue(int,QString,QVariant&,int)), SLOT(setValue(int,QString,QVariant&,int))},
                             {SIGNAL(setValueImage(int,QString,QImage&,int)), SLOT(setValueImage(int,QString,QImage&,int))}});
}

bool GStepRptQCReport::loadTemplate(ReportEngineInterface* engine, const QString& templatePath)
{
    if (engine->loadReport(templatePath))
        return true;
    // The file is looked at only after loading failed, to tell a missing template from one that is
    // there but unreadable as a template.
    const QFileInfo file(templatePath);
    const QString reason = file.isFile() ? tr("it is not a whole report template") : tr("it does not exist");
    failReport(tr("VLT wizard"), tr("The report template %1 could not be read: %2.").arg(QDir::toNativeSeparators(templatePath), reason),
               reportFiles(true));
    return false;
}

bool GStepRptQCReport::createReportEngine(const QString& templatePath)
{
    splitPatchTable();
    // The headless form starts each report with a fresh engine; on the first run the pointer is
    // null and the delete does nothing.
    delete report;
    report = createEngine();
    if (!report) {
        failReport(tr("VLT wizard"), ReportEngineModule::error());
        return false;
    }
    if (!loadTemplate(report, templatePath))
        return false;
    // Connected before the print dialog and before the caller's writePdf, so that the fields can
    // be answered whenever printing starts.
    connectEngine(report);
    if (showPrintDialog)
        report->printExec(false, false, QString());
    return true;
}

void GStepRptQCReport::writeReportXml(const QString& jobFile, const QString& measurement)
{
    // The report library finds the job's references and tolerance set where this page found them:
    // below the folder above the jobs, or the VLT folder in a command-line run, whose jobs manager
    // has no jobs folder.
    const QString folder = jobsManager ? jobsManager->siblingsRoot() : Utils::GetVltFolder();
    Zudiruv_VLT_SetAppVersion(QStringLiteral("Tessora %1").arg(programVersion()).toUtf8().constData());
    // Clears what an earlier library call left behind, so that the reason read after a failure
    // belongs to this one.
    Utils::clearLastVltError();
    Zudiruv_VLT_SetErrorHandler(&Utils::VltErrorCallback);
    Zudiruv_VLT_SetNoteHandler(&Utils::VltNoteCallback);
    // A command-line run's job is the file it was given, under the name it was given by, which a
    // name rebuilt from the job's folder and name may not be (another case, a byte that is no text).
    const QByteArray given = commandLineRun() ? GivenJob::path() : QByteArray();
    // The given path goes on as raw bytes; a round trip through QString could change bytes that
    // are not valid UTF-8.
    const QByteArray job = given.isEmpty() ? jobFile.toUtf8() : given;
    const bool written = Zudiruv_Generate_Xml_VltReport(job.constData(), measurement.toUtf8().constData(),
                                                        folder.toUtf8().constData()) != 0;
    if (written)
        return;
    const QString reason = Utils::lastVltError();
    Utils::clearLastVltError();
    const QString xml = QDir::toNativeSeparators(measurement + QStringLiteral(".xml"));
    // For a stored measurement the XML is passed as the missing file and failReport adds the
    // measurement kept. Otherwise the message has to name the XML itself, with the library's
    // reason in front when there is one.
    if (storedByThisRun())
        failReport(tr("VLT wizard"), reason, {measurement + QStringLiteral(".xml")});
    else
        failReport(tr("VLT wizard"), reason.isEmpty() ? tr("The report XML %1 could not be written.").arg(xml)
                                                      : tr("%1\nThe report XML %2 was not written.").arg(reason, xml));
}

void GStepRptQCReport::generateReport()
{
    // A partly filled set of values is refused as a whole, so neither the PDF nor the XML is
    // started.
    if (!parser.succeeded()) {
        failReport(tr("VLT wizard"), tr("The QC report of %1 could not be made: not every value of the report could be filled.")
                                         .arg(QDir::toNativeSeparators(measurementPath)),
                   reportFiles(true));
    } else {
        const QFileInfo judged(measurementPath);
        // The shared stem of the report: "sheet.bin" gives "sheet" in the measurements folder, and
        // without a judged file it is "lastReport".
        const QString measurement = judged.isFile() ? measurementsFolder() + '/' + judged.completeBaseName()
                                                    : measurementsFolder() + QStringLiteral("/lastReport");
        if (noUi) {
            // The order matters: writePdf needs the engine that createReportEngine leaves in
            // report. If either fails, the headless form stops here and writes no XML.
            if (!createReportEngine(reportTemplatePath()) || !writePdf(report, false)) {
                reportDone = 1;
                return;
            }
            QString jobName;
            if (job) {
                jobName = job->name;
            } else {
                const QString base = judged.completeBaseName();
                // Without a loaded job the name is recovered from the file name by cutting at the
                // last "-p": "Gloss-p1-p12" gives "Gloss-p1". A name without "-p" gives an empty
                // job name.
                const qsizetype at = base.lastIndexOf(QLatin1String("-p"));
                jobName = at >= 0 ? base.left(at) : QString();
            }
            const QString jobsFolder = jobsManager ? jobsManager->folder : Utils::GetTemplateFolder(Utils::VltKind);
            writeReportXml(jobsFolder + '/' + jobName + QStringLiteral(".xml"), measurement);
        } else {
            splitPatchTable();
            ReportEngineInterface* engine = preview ? preview->reportEngine() : nullptr;
            if (engine) {
                if (!loadTemplate(engine, reportTemplatePath())) {
                    reportDone = 1;
                    return;
                }
                connectEngine(engine);
                preview->updatePreview();
                preview->printButton()->setEnabled(true);
            }
            // Unlike the headless branch, the page goes on to the XML even when the PDF failed or
            // there is no engine; writePdf has already reported that.
            writePdf(engine, false);
            const Job* shown = wizard ? wizard->job : job;
            const QString jobFile = shown ? shown->folder + '/' + shown->name + QStringLiteral(".xml") : QString();
            // A command-line run may keep its measurement elsewhere, so the XML goes beside the
            // judged file, where reportFileName also puts the PDF.
            writeReportXml(jobFile, commandLineRun() ? judged.absolutePath() + '/' + judged.completeBaseName() : measurement);
        }
    }
    // The measurement itself is never deleted: the report library reads it where it is stored.
    reportDone = 1;
}

void GStepRptQCReport::PrintReport()
{
    ReportEngineInterface* engine = noUi ? report : (preview ? preview->reportEngine() : nullptr);
    if (engine)
        writePdf(engine, true);
}

void GStepRptQCReport::setDataSetInfo(DataSetInfo& dsInfo)
{
    // The row count of the split table, not the number of patches, since one row holds a left and
    // a right patch.
    dsInfo.recordCount = patchTable.rows();
}

void GStepRptQCReport::setValue(const int recNo, const QString paramName, QVariant& paramValue, const int)
{
    // Picture answers and unknown fields leave paramValue untouched; setValueImage handles the
    // pictures through the same lookup.
    const QcReportFieldAnswer answer = answerQcReportField(parser, patchTable, paramName, recNo);
    if (answer.kind == QcReportFieldAnswer::Kind::Text)
        paramValue = answer.text;
}

void GStepRptQCReport::setValueImage(const int recNo, const QString& paramName, QImage& image, const int)
{
    using Kind = QcReportFieldAnswer::Kind;
    const QcReportFieldAnswer answer = answerQcReportField(parser, patchTable, paramName, recNo);
    // A field name starting with "R" reads the right half of the patch table, any other the left
    // half. This matters only for the two patch kinds below.
    const bool right = paramName.startsWith(QLatin1Char('R'));
    switch (answer.kind) {
    case Kind::GlobalPicture:
        image = globalVerdictImage();
        break;
    case Kind::CriterionPicture:
        image = criterionImage(answer.criterionId);
        break;
    case Kind::PatchPicture:
        image = patchVerdictImage((right ? patchTable.right : patchTable.left)[StatusColumn], recNo);
        break;
    case Kind::Swatch:
        image = patchColorImage((right ? patchTable.right : patchTable.left)[SwatchColumn], recNo);
        break;
    default:
        break;
    }
}

QImage GStepRptQCReport::pictureFile(const QString& name) const
{
    return QImage(Utils::GetVltReportTemplateFolder(reportTemplateName()) + name);
}

QImage GStepRptQCReport::globalVerdictImage() const
{
    // Any text other than "GREEN", including the empty one after a reset, shows the not-passed
    // picture, so an unfilled verdict cannot look like a pass.
    const bool passed = parser.tagValues().value(QStringLiteral("$TAG_IMAGE_GLOBAL_PASSED")) == QLatin1String("GREEN");
    return pictureFile(passed ? QStringLiteral("ImageGlobalPassed.png") : QStringLiteral("ImageGlobalNotPassed.png"));
}

QImage GStepRptQCReport::criterionImage(int criterionId) const
{
    // A criterion missing from the map yields an empty status and so a null image, which is
    // neither a pass nor a failure.
    const QString status = parser.toleranceStatus().value(criterionId);
    if (status == QLatin1String("RED"))
        return pictureFile(QStringLiteral("ImagePatchRed.png"));
    if (status == QLatin1String("GREEN"))
        return pictureFile(QStringLiteral("ImagePatchGreen.png"));
    return {};
}

QImage GStepRptQCReport::patchVerdictImage(const QStringList& list, int recNo) const
{
    // Wraps the bare status in an answer so that picture() picks the file by the same rule it uses
    // for other answers. A recNo past the end of the list gives an empty status.
    QcReportFieldAnswer answer;
    answer.kind = QcReportFieldAnswer::Kind::PatchPicture;
    answer.status = list.value(recNo);
    const QString file = answer.picture();
    return file.isEmpty() ? QImage() : pictureFile(file);
}

QImage GStepRptQCReport::patchColorImage(const QStringList& list, int recNo) const
{
    QImage image(33, 19, QImage::Format_RGB32);
    // Without a colour the swatch stays white rather than showing memory garbage.
    image.fill(Qt::white);
    // Expects "r,g,b", with blanks allowed: "255, 0,10" fills with red 255, green 0, blue 10. An
    // empty entry, or one without exactly three parts, keeps the white fill; a part that is no
    // number counts as 0.
    const QStringList parts = list.value(recNo).split(',');
    if (parts.size() == 3)
        image.fill(QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(), 255));
    return image;
}
