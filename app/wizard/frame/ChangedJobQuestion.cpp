/*
 * Puts the save question to the user and carries out its "Save as..." answer. `ask` returns the
 * chosen button and leaves the action to its caller. `saveAs` picks a path, renames the job and
 * hands the path to the caller's write function, so the file format stays the caller's business.
 */
#include "wizard/ChangedJobQuestion.h"

#include "foundation/PromptService.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ChangedJobQuestion {

QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::StandardButton defaultButton)
{
    PromptService::Message question{PromptService::Kind::Question, parent, QStringLiteral("Tessora"),
        QCoreApplication::translate("GBaseWizard", "Job settings have been changed. Do you want to save changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Save, defaultButton};
    // Yes writes over the job's file.
    question.defaultLoses = defaultButton == QMessageBox::Yes;
    return PromptService::ask(question, {{QMessageBox::Save, QCoreApplication::translate("GBaseWizard", "Save as...")}});
}

bool saveAs(GBaseWizard& wizard, Job& job, QWidget* parent, const std::function<bool(const QString& path)>& write)
{
    GJobsManager* manager = wizard.getJobsManager();
    const QString path = PromptService::getSaveFileName({parent, QCoreApplication::translate("GBaseWizard", "Save job as"),
        manager ? manager->folder : job.folder, QCoreApplication::translate("GBaseWizard", "Job files (*.xml)")});
    if (path.isEmpty())
        return false;
    const QString previousName = job.name;
    // Renamed before the write, so that the written job can carry the new name. completeBaseName
    // drops the last suffix alone: "a.b.xml" gives "a.b".
    job.name = QFileInfo(path).completeBaseName();
    if (write(path))
        return true;
    job.name = previousName;
    return false;
}

} // namespace ChangedJobQuestion
