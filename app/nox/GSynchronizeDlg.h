// The small frameless progress window of a synchronisation, which also carries out the copy of a
// single job to the unit (mode 1) or back to the computer (mode 2) once it is visible.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;

class GJobsManager;
class Job;

namespace Ui {
class Synchronize_Dlg;
}

class GSynchronizeDlg : public QDialog {
    Q_OBJECT

public:
    enum Mode { SyncProgress = 0, CopyJobToUnit = 1, CopyJobToComputer = 2 };

    // What a single-job copy works on; the job-list page fills it, the dialog frees it. Guarded:
    // a reload of the job list while the dialog is open deletes the job, a unit's going its manager.
    struct CopyRequest {
        QPointer<GJobsManager> manager;
        QPointer<Job> job;
        std::function<void()> afterCopy; // the job-list page recounts
    };

    GSynchronizeDlg();
    ~GSynchronizeDlg() override;

    QLabel* fileLabel();
    QAbstractButton* cancelButton();

    unsigned int progress = 0;
    unsigned int total = 0;
    bool copyJobs = true;
    bool toUnit = false;
    bool createReports = false;
    int mode = SyncProgress;
    CopyRequest* request = nullptr;

signals:
    void syncRejected();

public slots:
    void SyncStarted();
    void SyncEnded();
    void SetCopyJobs(bool jobs);
    void SetTotal(unsigned int count);
    void SetProgress(unsigned int number, QString fileName);
    void SetProgressForCopyJobToLocal(unsigned int number, QString fileName);
    void SetToZudiruvnox(bool toUnitFlag);
    void SetCreateReports(bool reports);
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The form is built when first needed: most sessions never synchronise.
    Ui::Synchronize_Dlg& form();
    void copyOneJob(int subType);

    std::unique_ptr<Ui::Synchronize_Dlg> ui_;
};
