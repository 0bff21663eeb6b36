/*
 * Drives the progress window through slots that store counters and flags and turn them into label
 * texts and a bar value; SetProgress() relies on the kind, direction and total stored before it.
 * For a single-job copy, request and mode must be filled before the window is shown: the show
 * event posts a copy event, event() passes it to copyOneJob(), and that frees the request, resets
 * the mode and closes the window.
 */
#include "nox/GSynchronizeDlg.h"

#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "foundation/GEvent.h"
#include "foundation/Logs.h"

#include "ui_Synchronize_Dlg.h"

#include <QDebug>
#include <QShowEvent>

GSynchronizeDlg::GSynchronizeDlg() = default;

GSynchronizeDlg::~GSynchronizeDlg()
{
    // Still set only when no copy consumed it: copyOneJob() nulls the pointer after its own
    // delete.
    delete request;
}

Ui::Synchronize_Dlg& GSynchronizeDlg::form()
{
    if (!ui_) {
        ui_ = std::make_unique<Ui::Synchronize_Dlg>();
        ui_->setupUi(this);
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        connect(ui_->pushButtonCancel, &QToolButton::clicked, this, &GSynchronizeDlg::reject);
    }
    return *ui_;
}

QLabel* GSynchronizeDlg::fileLabel()
{
    return form().labelFile;
}

QAbstractButton* GSynchronizeDlg::cancelButton()
{
    return form().pushButtonCancel;
}

// exec() runs its own event loop, so this slot returns only once the dialog has closed.
void GSynchronizeDlg::SyncStarted()
{
    // A run that ended before its start was shown leaves nothing to show.
    if (!isVisible())
        exec();
}

void GSynchronizeDlg::SyncEnded()
{
    accept();
}

void GSynchronizeDlg::SetCopyJobs(bool jobs)
{
    copyJobs = jobs;
    createReports = false;
}

void GSynchronizeDlg::SetTotal(unsigned int count)
{
    Ui::Synchronize_Dlg& ui = form();
    total = count;
    ui.labelFile->setText(tr("Copy file %1 of %2").arg(progress).arg(total));
    // The maximum goes first, since QProgressBar ignores a value outside its range and showEvent()
    // leaves the maximum at 1.
    ui.progressBar->setMaximum(int(total));
    ui.progressBar->setValue(int(progress));
}

void GSynchronizeDlg::SetProgress(unsigned int number, QString fileName)
{
    Ui::Synchronize_Dlg& ui = form();
    progress = number;
    QString text;
    if (createReports) {
        text = tr("Create VLT report %1 of %2").arg(progress).arg(total);
        accept();
    } else {
        const QString direction = toUnit ? tr("to zudiruvnox") : tr("from zudiruvnox");
        text = copyJobs ? tr("Copy job %1 of %2 %3").arg(progress).arg(total).arg(direction)
                        : tr("Copy measurement %1 of %2 %3").arg(progress).arg(total).arg(direction);
    }
    ui.labelFile->setText(text);
    ui.labelFilename->setText(fileName);
    ui.progressBar->setValue(int(progress));
}

void GSynchronizeDlg::SetProgressForCopyJobToLocal(unsigned int number, QString fileName)
{
    Ui::Synchronize_Dlg& ui = form();
    progress = number;
    ui.labelFile->setText(tr("Copy job %1 of %2 to Local").arg(progress).arg(total));
    ui.labelFilename->setText(fileName);
    ui.progressBar->setValue(int(progress));
}

void GSynchronizeDlg::SetToZudiruvnox(bool toUnitFlag)
{
    toUnit = toUnitFlag;
}

// Switching reports off does not bring copyJobs back: SetProgress() then speaks of measurements
// until copyJobs is set again.
void GSynchronizeDlg::SetCreateReports(bool reports)
{
    createReports = reports;
    if (reports)
        copyJobs = false;
}

// Qt routes the Escape key here as well as Cancel. The signal goes out before the dialog's exec()
// loop is told to end.
void GSynchronizeDlg::reject()
{
    emit syncRejected();
    QDialog::reject();
}

void GSynchronizeDlg::setVisible(bool visible)
{
    // Built before the window appears, because form() calls setWindowFlags(), which hides a widget
    // already on screen.
    if (visible)
        form();
    QDialog::setVisible(visible);
}

void GSynchronizeDlg::showEvent(QShowEvent* event)
{
    Ui::Synchronize_Dlg& ui = form();
    ui.labelFile->clear();
    ui.labelFilename->clear();
    ui.progressBar->setMaximum(1);
    ui.progressBar->setValue(0);
    progress = 0;
    copyJobs = true;
    if (mode == CopyJobToUnit || mode == CopyJobToComputer) {
        ui.pushButtonCancel->hide();
        copyJobs = true;
        createReports = false;
        GEvent::post(this, mode == CopyJobToUnit ? GEvent::CopyJobToUnit : GEvent::CopyJobToLocal);
    }
    QDialog::showEvent(event);
}

bool GSynchronizeDlg::event(QEvent* event)
{
    if (!GEvent::isGEvent(event))
        return QDialog::event(event);
    const int subType = static_cast<GEvent*>(event)->subType;
    if (subType == GEvent::CopyJobToUnit || subType == GEvent::CopyJobToLocal)
        copyOneJob(subType);
    return true;
}

void GSynchronizeDlg::copyOneJob(int subType)
{
    const bool toDevice = subType == GEvent::CopyJobToUnit;
    GJobsManager* manager = request ? request->manager.data() : nullptr;
    Job* job = request ? request->job.data() : nullptr;
    // Either guarded pointer is null once its object is deleted, and calling an empty afterCopy
    // would throw.
    if (manager && job && request->afterCopy) {
        // Set before SetProgress(), which reads it: a copy to the unit then shows as "Copy job 1
        // of 1 to zudiruvnox".
        toUnit = toDevice;
        SetTotal(1);
        const QString fileName = job->name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
        if (toDevice) {
            SetProgress(1, fileName);
        } else {
            SetProgressForCopyJobToLocal(1, fileName);
        }
        manager->addJobFile(manager->folder + '/' + fileName);
        if (toDevice)
            manager->exportJob(job);
        else
            manager->copyJobToLocal(job);
        // Runs before the delete below, as the function object lives in the request.
        request->afterCopy();
    } else {
        // The window is modal with its Cancel hidden: without the objects to copy it closes
        // rather than waiting for a copy that never comes.
        qDebug() << "GSynchronizeDlg E_COPY_JOB_TO_LOCAL invalid data";
        writeErrorLog(QStringLiteral("GSynchronizeDlg E_COPY_JOB_TO_LOCAL invalid data"));
    }
    delete request;
    request = nullptr;
    // Without this the next showing would post another copy, with no request left to serve it.
    mode = SyncProgress;
    accept();
    // Undoes the hide() of showEvent() for the next synchronisation.
    form().pushButtonCancel->show();
}
