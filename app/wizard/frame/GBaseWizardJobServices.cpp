// The wizard's services around the working job: templates, the exit and save questions, the
// temporary job file, the jobs manager, stored measurements and parking the instrument.
#include "wizard/GBaseWizard.h"

#include "wizard/ChangedJobQuestion.h"
#include "wizard/GBaseStep.h"
#include "wizard/InstrumentParking.h"
#include "wizard/MeasurementFileName.h"
#include "wizard/WizardHost.h"

#include "evaluation/TargetUtil.h"

#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <cstring>
#include <memory>

#include "kandrel/camera.h"
#include "kandrel/records.h"
#include "kandrel/target.h"

namespace {

using T = ZudiruvTarget;
using Setter = void (*)(T&, const QString&);

template <auto Field>
void intField(T& t, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        t.*Field = value;
}

template <auto Field>
void doubleField(T& t, const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok)
        t.*Field = value;
}

// Cut to `Chars` characters; a text whose UTF-8 still overflows the field is refused whole, never
// cut inside a character.
template <auto Field, int Chars>
void textField(T& t, const QString& text)
{
    if (!Utils::WriteRecordText(t.*Field, text.left(Chars)))
        writeErrorLog(Utils::RecordTextTooLong("a job setting", sizeof(t.*Field)) + QStringLiteral(": ") + text);
}

void measurementCondition(T& t, const QString& text)
{
    if (text == QLatin1String("M0,M1,M2")) {
        t.Measurement_Condition = 1;
        t.Three_Conditions = 1;
        return;
    }
    intField<&T::Measurement_Condition>(t, text);
    t.Three_Conditions = 0;
}

// Template keys and the record fields they fill. Keys whose options the record layout does not
// hold (corner positioning, feed direction, the CF and RP values, the filter options) have no row.
const struct {
    const char* key;
    Setter set;
} kTemplateFields[] = {
    {"actual_page", intField<&T::Current_Page>},
    {"OutputFileName", textField<&T::Output_File_Name, 299>},
    {"OriginatorName", textField<&T::Originator_Line, 299>},
    {"OutputFileNameExt", textField<&T::Output_File_Name_Ext, 29>},
    {"AutoPosMode", intField<&T::AutoPositioning_Mode>},
    {"fTargetBorderSizeX", doubleField<&T::Target_Border_Size_X>},
    {"fTargetBorderSizeY", doubleField<&T::Target_Border_Size_Y>},
    {"fTargetBorderDistanceX", doubleField<&T::Target_Border_Distance_X>},
    {"fTargetBorderDistanceY", doubleField<&T::Target_Border_Distance_Y>},
    {"LogFileName", textField<&T::Log_File_Name, 299>},
    {"ReferenceFileName", textField<&T::Reference_File_Name, 299>},
    {"ProfileFileName", textField<&T::Profile_File_Name, 299>},
    {"RunProfiler", intField<&T::Run_Profiler>},
    {"CloudConnection", intField<&T::Cloud_Connection>},
    {"PreviewFileName", textField<&T::Target_Image_Preview, 299>},
    {"SpotMeasurement", intField<&T::Spot_Measurement>},
    {"DisplayValues", intField<&T::Display_Values>},
    {"LaserPointer", intField<&T::LaserPointer>},
    {"SaveDebug", intField<&T::Save_Debug>},
    {"CalibrationMode", intField<&T::Calibration_Mode>},
    {"ActualMeasuringAperture", doubleField<&T::Aperture_mm>},
    {"InstrumentInformation", textField<&T::Instrument_Info, 499>},
    {"QuenvariInstrumentInfo", textField<&T::Info_0, 499>},
    {"QuenvariInfo", textField<&T::Job_Text, 2999>},
    {"HexagonPatch", intField<&T::Hexagon_Patch>},
    {"SpotMeasurementMode", intField<&T::Spot_Measurement_Mode>},
    {"job_protection", intField<&T::Job_protection>},
    {"nextMeasureLine", intField<&T::Current_Row>},
    {"QualityControl", intField<&T::Quality_Control>},
    {"ControlReferenceFile", textField<&T::Control_Reference_File, 299>},
    {"ControlSettingsFile", textField<&T::Control_Settings_File, 299>},
    {"Measurement_Condition", measurementCondition},
    {"Patch_Size_X_mm", doubleField<&T::Patch_Size_X_mm>},
    {"Patch_Size_Y_mm", doubleField<&T::Patch_Size_Y_mm>},
    {"Separator_Size_X_mm", doubleField<&T::Separator_Size_X_mm>},
    {"Separator_Size_Y_mm", doubleField<&T::Separator_Size_Y_mm>},
};

GBaseWizard::VerdictEvaluator& installedEvaluator()
{
    static GBaseWizard::VerdictEvaluator evaluator;
    return evaluator;
}

} // namespace

void GBaseWizard::useNativeMeasurementFiles()
{
    if (!GJobsManager::hasMeasurementLoader())
        GJobsManager::setMeasurementLoader(
            [](const QString& path, ZudiruvTarget* record) { return TargetUtil::loadMeasurement(path, record, false); });
}

void GBaseWizard::applyTemplateToJob()
{
    if (!jobTemplate || !job)
        return;
    if (!job->target)
        job->createDefaultTarget();
    for (const auto& row : kTemplateFields) {
        QString value;
        if (jobTemplate->getValue(QString::fromLatin1(row.key), value))
            row.set(*job->target, value);
    }
    for (int i = 0; i < stepCount(); ++i)
        stepAt(i)->loadFromTemplate();
}

void GBaseWizard::prepareJobSave(bool)
{
}

bool GBaseWizard::compareJobs(Job* selected, Job* working, bool strict)
{
    return Job::equalSettings(selected, working, strict);
}

Job* GBaseWizard::chosenJob() const
{
    if (selectedJob || !jobSelected || !job)
        return selectedJob;
    GJobsManager* manager = getJobsManager();
    return manager ? manager->job(job->name) : nullptr;
}

bool GBaseWizard::askToSaveJob()
{
    if (stepBusy)
        return false;
    if (currentIndex == 0)
        return true;
    const GBaseStep* current = stepAt(currentIndex);
    if (!(current && current->isFinalStep())) {
        const auto answer = PromptService::ask({PromptService::Kind::Question, this, QStringLiteral("Tessora"),
                                                tr("Are you sure you want to exit this job?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        if (answer != QMessageBox::Yes)
            return false;
    }
    if (!jobSelected)
        return true;
    // A picture belongs to the run that took it: kept, it would pass into the listed job (saved or
    // not, the list's job takes the working job's record) and let the next run skip its own.
    for (Job* pictured : {job, chosenJob()})
        if (pictured && pictured->target)
            Zudiruv_ResetImage(pictured->target);
    stepValues.remove(QStringLiteral("QR code parameters"));
    // Without a working job there is nothing to save.
    if (!job || compareJobs(chosenJob(), job, false)) {
        prepareJobSave(false);
        return true;
    }
    const auto answer = ChangedJobQuestion::ask(this, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        prepareJobSave(false);
        job->save();
        GJobsManager* manager = getJobsManager();
        if (Job* held = manager ? manager->job(job->name) : nullptr) {
            *held = *job;
            emit held->jobPropertiesChanged();
        }
    } else if (answer == QMessageBox::Save) {
        const bool saved = ChangedJobQuestion::saveAs(*this, *job, this, [this](const QString& path) {
            prepareJobSave(true);
            return job->save(path);
        });
        if (!saved)
            return false;
        jobSelected = false;
    }
    delete job;
    job = nullptr;
    return true;
}

bool GBaseWizard::reloadJobFromTemporaryFile(ZudiruvTarget* receiver)
{
    if (!job)
        return false;
    const QString file = jobKindRootFolder(job->kind) + QStringLiteral("/wizard-temporary-job.xml");
    ZudiruvTarget* t = job->target;
    const int page = t ? t->Current_Page : 0;
    QByteArray image;
    QByteArray qrText;
    if (t) {
        image = QByteArray(reinterpret_cast<const char*>(t->Image_Section), ZUDIRUV_IMAGE_BLOCK_SIZE);
        qrText = QByteArray(t->QR_Code_Text, qsizetype(qstrnlen(t->QR_Code_Text, sizeof t->QR_Code_Text)));
    }
    if (!job->save(file, true))
        return false;
    const QString name = job->name;
    const bool loaded = job->load(file, true);
    job->name = name;
    if ((t = job->target)) {
        t->Current_Page = page;
        if (!image.isEmpty())
            std::memcpy(t->Image_Section, image.constData(), ZUDIRUV_IMAGE_BLOCK_SIZE);
        const qsizetype n = std::min<qsizetype>(qrText.size(), 4297);
        std::memcpy(t->QR_Code_Text, qrText.constData(), std::size_t(n));
        t->QR_Code_Text[n] = '\0';
    }
    // The job now holds a new record: the instrument calibrates for it as it did for the one it
    // replaces (the record read back is made the current target, as a parse makes it).
    if (t)
        Zudiruv_UpdateTargetData(t);
    if (!loaded)
        return false;
    if (receiver && t)
        std::memcpy(receiver->Job_Text, t->Job_Text, sizeof receiver->Job_Text);
    QFile::remove(file);
    return true;
}

GJobsManager* GBaseWizard::getJobsManager() const
{
    if (hasOwnJobsManager)
        return ownJobsManager;
    if (GBaseStep* first = stepAt(0))
        if (GBaseStep* active = first->activeStep())
            if (GJobsManager* manager = active->stepJobsManager())
                return manager;
    qDebug() << "Step jobs list is NULL!";
    return nullptr;
}

void GBaseWizard::getJobMeasurementFiles(QStringList* out) const
{
    if (!job || !out)
        return;
    // The job's name is compared as text: it may hold '[', '*' or '?', which a name filter would read
    // as a pattern.
    const QString prefix = job->name + QLatin1Char('-');
    QDirIterator it(jobKindRootFolder(job->kind) + QStringLiteral("/Measurements/"), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().startsWith(prefix, Qt::CaseInsensitive) && info.suffix() == QLatin1String("bin"))
            out->append(info.completeBaseName().toLower() + '|' + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
}

void GBaseWizard::setVerdictEvaluator(VerdictEvaluator evaluator)
{
    installedEvaluator() = std::move(evaluator);
}

QString GBaseWizard::makeMeasurementFileName(int jobKind, const QString& baseName, GBaseWizard* wizard,
                                             const std::function<bool()>& giveUp)
{
    if (!wizard)
        return baseName;
    // The evaluators are widgets and the jobs manager lives in the GUI thread: a measuring worker
    // has the name made there. The request is queued to the wizard, so it is dropped with a wizard
    // that is gone; the worker waits for the answer only as long as it does not give up.
    if (QThread::currentThread() != wizard->thread()) {
        struct Request {
            QSemaphore answered;
            QString name;
        };
        auto request = std::make_shared<Request>();
        QMetaObject::invokeMethod(
            wizard,
            [request, jobKind, baseName, wizard] {
                request->name = makeMeasurementFileName(jobKind, baseName, wizard);
                request->answered.release();
            },
            Qt::QueuedConnection);
        constexpr int PollMs = 100;
        while (!request->answered.tryAcquire(1, PollMs))
            if (giveUp && giveUp())
                return baseName;
        return request->name;
    }
    GJobsManager* manager = wizard->getJobsManager();
    if (!manager)
        return baseName;
    QMap<QString, QString> header;
    QString reference, date;
    bool hasVltReference = false;
    if (!manager->readMeasurementHeader(QStringLiteral("lastMeasurement"), &header, &reference, &date,
                                        &hasVltReference, nullptr))
        return baseName;
    int passed = 0;
    if ((jobKind == Utils::VltKind || jobKind == Utils::PictalKind) && installedEvaluator())
        passed = installedEvaluator()(jobKind, wizard, header) == 1 ? 1 : 0;
    return measurementFileName(jobKind, baseName, date, passed == 1, hasVltReference);
}

void GBaseWizard::moveInstrumentHome()
{
    if (!jobSelected || !host_)
        return;
    parkInstrument(host_->connectedInstrument());
}
