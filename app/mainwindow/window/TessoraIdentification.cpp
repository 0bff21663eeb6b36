// The main window's one-click identification: the camera finds the job of the sheet on the table
// by its QR code, the job opens in its workflow and the wizard runs it by itself. Every other end
// closes the load window, tells why, moves the table and gives the buttons back.
#include "mainwindow/Tessora.h"

#include "foundation/ErrorLine.h"
#include "foundation/Constants.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/JobSelectionThread.h"
#include "mainwindow/RecognizedTargetFolder.h"
#include "wizard/GBaseStep.h"
#include "wizard/GBaseWizard.h"
#include "wizard/GStepJobList.h"

#include "kandrel/camera.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <iterator>

namespace {

// The workflows in the order they are searched for the job: a name in several folders opens the first.
struct IdentifiedWorkflow {
    const QString* key;
    void (Tessora::*open)();
};

// A text field of the identification record copied whole into the same field of the job's record.
template <std::size_t N>
void copyField(char (&to)[N], const char (&from)[N])
{
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
}

} // namespace

void Tessora::identifyTargetWithQrCode()
{
    if (jobSelectionThread_->isRunning())
        return;
    if (commandLineRun_ && !isPvqInstrument()) {
        const QString text = tr("The connected instrument does not support target identification.");
        PromptService::critical(this, tr("Tessora"), text);
        ProgramEnd::end(1, ErrorLine::of(text));
        return;
    }
    if (::readUnitFirmwareVersions().value(QStringLiteral("SensingUnit")) == QLatin1String("NC")) {
        endIdentification(tr("Sensing unit not attached"),
            tr("The sensing unit is not attached or not ready.\nPlease attach the sensing unit to use this feature."));
        return;
    }
    ui.buttonOneClick->setEnabled(false);
    setWizardButtonsEnabled(false);

    LoadWindow* window = showBusyLoadWindow(false);
    showLoadWindowTask(tr("Acquiring and transferring image"));
    window->setParent(this, window->windowFlags());
    window->setModal(true);
    connect(window, &LoadWindow::cancelButtonClickedSignal, this, &Tessora::cancelTargetIdentification,
            Qt::UniqueConnection);

    const QString working = RecognizedTargetFolder::workingFolder();
    // The library derives the image section's folders from this path: one that does not fit is refused, never cut.
    if (!RecognizedTargetFolder::fitsImageSection(working)) {
        endIdentification(QString(), tr("The path of the data folder is too long for target identification:\n%1")
                                         .arg(QDir::toNativeSeparators(working)));
        return;
    }
    Utils::EnsureFolder(Utils::GetDataFolder(), Constants::TargetIdentificationFolder);
    Zudiruv_SetWorkingPathTRO(QFile::encodeName(working).constData());

    if (commandLineRun_)
        PromptService::information(this, tr("Tessora"), tr("Please insert target and click Ok."));
    // The window may have gone meanwhile (the instrument was lost under the question).
    if (activeLoadWindow)
        activeLoadWindow->show();
    jobSelectionThread_->start();
}

void Tessora::targetIdentificationSuccessful(QString jobname, QrCodeParameters parameters)
{
    // Each of the thread's signals is its last word: it has ended or ends at once.
    jobSelectionThread_->wait();
    showLoadWindowTask(tr("Job in QR-code detected: %1").arg(jobname));

    // The name comes from paper: it can only name a job, never a path.
    const bool plainName = !RecognizedTargetFolder::folderOf(jobname).isEmpty();
    GBaseWizard* wizard = nullptr;
    Job* job = nullptr;
    const IdentifiedWorkflow workflows[] = {
        {&Constants::ChartWizardKey, &Tessora::chartTypeJobSelected},
        {&Constants::SpotWizardKey, &Tessora::spotTypeJobSelected},
        {&Constants::VltWizardKey, &Tessora::controlTypeJobSelected},
        {&Constants::PictalWizardKey, &Tessora::pictalTypeJobSelected},
    };
    const IdentifiedWorkflow* workflow = nullptr;
    for (const IdentifiedWorkflow& candidate : workflows) {
        if (!plainName)
            break;
        auto* page = qobject_cast<GBaseWizard*>(pageFor(*candidate.key));
        GJobsManager* manager = page ? page->getJobsManager() : nullptr;
        if (Job* found = manager ? manager->job(jobname) : nullptr) {
            wizard = page;
            job = found;
            workflow = &candidate;
            break;
        }
    }
    if (!job) {
        identificationInterrupted(tr("Job selection"),
                                  tr("Job '%1' not found. Please create a job with this name.").arg(jobname));
        return;
    }
    (this->*workflow->open)();
    GBaseStep* first = wizard->stepAt(0);
    auto* list = first ? dynamic_cast<GStepJobList*>(first->activeStep()) : nullptr;
    if (!wizard->isActive() || !list) {
        // The page on show kept the user (a question answered No): nothing to run.
        identificationInterrupted();
        return;
    }
    list->JobListItemChanged(job);
    wizard->stepValues.remove(Constants::MeasuredPagesKey);

    const QString targetFolder = RecognizedTargetFolder::folderOf(jobname);
    if (!RecognizedTargetFolder::fitsImageSection(targetFolder)) {
        identificationInterrupted(QString(), tr("The folder path of the detected job is too long:\n%1")
                                                 .arg(QDir::toNativeSeparators(targetFolder)));
        return;
    }
    if (RecognizedTargetFolder::replaceWithWorkingFolder(jobname)) {
        ZudiruvImageSection& section = identificationTarget_.ImageSection;
        Utils::WriteRecordText(section.inputFolder, targetFolder + QStringLiteral("/Input"));
        Utils::WriteRecordText(section.identificationFolder, targetFolder + QStringLiteral("/targetIdentification"));
    }
    if (ZudiruvTarget* record = job->target) {
        copyField(record->Image_QR_Text, identificationTarget_.Image_QR_Text);
        std::memcpy(record->Image_Section, identificationTarget_.Image_Section, ZUDIRUV_IMAGE_BLOCK_SIZE);
        copyField(record->QR_Code_Text, identificationTarget_.QR_Code_Text);
    }

    int page = 0;
    if (qrCodePageNumber(parameters, page) && (!job->target || page < 1 || page > job->target->Number_of_Pages)) {
        endIdentification(tr("Invalid page number"),
                          tr("The page number detected in the QR-code is invalid.\nJob '%1' has no page number %2.\n\n"
                             "Please verify the inserted target.")
                              .arg(jobname)
                              .arg(page));
        return;
    }
    QString error;
    if (!job->validate(error)) {
        identificationInterrupted(tr("Job settings not complete"),
                                  tr("The detected job '%1' can not be measured automatically. Please verify the job "
                                     "settings.\n\n%2")
                                      .arg(jobname, error));
        return;
    }
    wizard->oneClickRun = true;
    wizard->qrPageTracking = true;
    wizard->stepValues.insert(Constants::QrCodeParametersKey, QVariant::fromValue(parameters));
    if (activeLoadWindow) {
        disconnect(activeLoadWindow, &LoadWindow::cancelButtonClickedSignal, this, &Tessora::cancelTargetIdentification);
        connect(activeLoadWindow, &LoadWindow::cancelButtonClickedSignal, wizard,
                &GBaseWizard::cancelEnhancedEasyModeExecution, Qt::UniqueConnection);
    }
    wizard->NextButtonClicked();
}

void Tessora::cancelTargetIdentification()
{
    jobSelectionThread_->cancel();
    showLoadWindowTask(tr("Canceling ... Please wait."));
    if (activeLoadWindow)
        activeLoadWindow->ui.buttonCancel->setEnabled(false);
}

void Tessora::identificationStarted()
{
    // The window stays modal while the thread works; the identification's end closes it. It is
    // shown, not run in a loop of its own, so that the ends can delete it.
    if (activeLoadWindow && jobSelectionThread_->isRunning()) {
        activeLoadWindow->setModal(true);
        activeLoadWindow->show();
    }
}

void Tessora::targetIdentificationFailed(QString error, QString detailed_error)
{
    jobSelectionThread_->wait();
    endIdentification(tr("Tessora"), error, detailed_error);
}

void Tessora::targetIdentificationCanceled()
{
    jobSelectionThread_->wait();
    identificationInterrupted();
}

void Tessora::endIdentification(const QString& title, const QString& message, const QString& detail)
{
    if (commandLineRun_)
        identificationInterruptedMinimalMode(title, message, detail);
    else
        identificationInterrupted(title, message, detail);
}

void Tessora::identificationInterrupted(const QString& msgbox_title, const QString& msgbox_message,
    const QString& detailed_message)
{
    closeLoadWindow();
    if (!msgbox_message.isEmpty()) {
        PromptService::Message box{PromptService::Kind::Critical, nullptr,
            msgbox_title.isEmpty() ? tr("Target identification") : msgbox_title, msgbox_message, QMessageBox::Ok,
            QMessageBox::Ok};
        box.detail = detailed_message;
        PromptService::ask(box);
    }
    // A cancel of the identification has done its work; the move must not be cut by it.
    Zudiruv_Set_s_bCancel(0);
    Zudiruv_moveabsxy(0, 0);
    ui.buttonOneClick->setEnabled(true);
    setWizardButtonsEnabled(true);
    if (commandLineRun_)
        ProgramEnd::end(1, ErrorLine::of(msgbox_message.isEmpty() ? tr("The target identification was cancelled.")
                                                                         : msgbox_message));
}

void Tessora::identificationInterruptedMinimalMode(const QString& msgbox_title, const QString& msgbox_message,
    const QString& detailed_message)
{
    Zudiruv_Set_s_bCancel(0);
    Zudiruv_moveabsxy(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY());
    closeLoadWindow();
    PromptService::Message box{PromptService::Kind::Critical, nullptr,
        msgbox_title.isEmpty() ? tr("Target identification") : msgbox_title,
        msgbox_message.isEmpty() ? tr("Target identification failed.") : msgbox_message,
        QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry};
    box.detail = detailed_message;
    if (PromptService::ask(box) == QMessageBox::Retry)
        identifyTargetWithQrCode();
    else
        ProgramEnd::end(1, ErrorLine::of(box.text));
}
