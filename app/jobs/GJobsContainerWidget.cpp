/*
 * Shows the jobs of a jobs manager as a grid of buttons, keyed by job name, and passes the user's
 * choices on as signals. setJobsManager() binds a manager and feeds its present jobs through
 * JobInserted(), which also takes later arrivals. JobToBeRemoved() deletes a job's button, but one
 * the user is at is set aside until the queued endReload(), and a job inserted under the same name
 * before then takes it back. The name of a checked job that is removed is remembered as well, so
 * that its return chooses it again. The filter hides buttons without taking them out of the map.
 */
#include "jobs/GJobsContainerWidget.h"

#include "analyzer/FlowLayout.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// The preview picture a job names, with its "Previews" folder resolved for its kind.
QString previewPathOf(const Job* job)
{
    if (job->kind == Utils::VltKind || !job->target)
        return {};
    QString path = Utils::ReadRecordText(job->target->Target_Image_Preview);
    if (path.startsWith(QLatin1String("Previews")))
        path.replace(QLatin1String("Previews"), Utils::GetPreviewsFolder(job->kind));
    return path;
}

} // namespace

GJobsContainerWidget::GJobsContainerWidget(QWidget* parent, bool withNewJobButton)
    : QWidget(parent)
    , flowLayout(new FlowLayout)
{
    setLayout(flowLayout);
    if (withNewJobButton) {
        newJobButton = createJobButton(tr("New Job"), tr("Create a new job"), QStringLiteral(":/Actions/Images/new_job.png"),
                                       nullptr, nullptr, this);
        flowLayout->addWidget(newJobButton);
    }
    // The page moves the grid into its scroll area; the buttons' owner stays the page.
    page = parent;
    if (newJobButton) {
        connectButton(newJobButton);
        newJobButton->setChecked(true);
    }
}

GJobsContainerWidget::~GJobsContainerWidget()
{
    delete filter;
}

void GJobsContainerWidget::connectButton(JobButton* button)
{
    connect(button, &JobButton::clicked, this, &GJobsContainerWidget::jobChosen);
    connect(button, &JobButton::mouseDoubleClicked, this, &GJobsContainerWidget::jobOpened);
    connect(button, &JobButton::edited, this, &GJobsContainerWidget::jobChosen);
    connect(button, &JobButton::renamed, this, &GJobsContainerWidget::unitCountsStale);
}

void GJobsContainerWidget::uncheck(JobButton* button)
{
    // An auto-exclusive button refuses to be unchecked while it is the checked one.
    button->setCheckable(false);
    button->setChecked(false);
    button->setCheckable(true);
    button->repaint();
}

// setChecked(true) on a checked button does nothing, so it is unchecked first; toggled is then
// emitted again.
void GJobsContainerWidget::check(JobButton* button)
{
    if (button->isChecked())
        uncheck(button);
    button->setChecked(true);
}

JobButton* GJobsContainerWidget::checkedButton() const
{
    if (newJobButton && newJobButton->isChecked())
        return newJobButton;
    for (JobButton* button : buttons)
        if (button->isChecked())
            return button;
    return nullptr;
}

void GJobsContainerWidget::setJobsManager(GJobsManager* manager)
{
    if (manager == jobsManager)
        return;
    // The old manager's signals must not reach this grid once it shows another one.
    if (jobsManager)
        disconnect(jobsManager, nullptr, this, nullptr);
    jobsManager = nullptr;
    const QList<JobButton*> old = buttons.values() + keptForReload.values();
    // The maps are emptied before the buttons are deleted, so code run by their deletion finds no
    // pointer to a dead button.
    buttons.clear();
    keptForReload.clear();
    qDeleteAll(old);

    jobsManager = manager;
    if (!manager)
        return;
    connect(manager, &GJobsManager::jobInserted, this, &GJobsContainerWidget::JobInserted);
    connect(manager, &GJobsManager::jobToBeRemoved, this, &GJobsContainerWidget::JobToBeRemoved);
    connect(manager, &QObject::destroyed, this, &GJobsContainerWidget::ManagerDestroyed);
    connect(manager, &GJobsManager::jobNameHasChanged, this, &GJobsContainerWidget::JobNameHasChanged);
    // While this is set, JobInserted() leaves out the resize for each job; one call after the loop
    // does it.
    binding = true;
    for (Job* job : manager->jobs)
        JobInserted(job);
    binding = false;
    fitToButtons();
}

void GJobsContainerWidget::fitToButtons()
{
    adjustSize();
    flowLayout->update();
}

void GJobsContainerWidget::JobInserted(Job* job)
{
    if (!job)
        return;
    const QString name = job->name;
    // A known name keeps its button. If the job object was replaced, the button is pointed at the
    // new one and no signal is sent from here.
    if (JobButton* existing = buttons.value(name)) {
        if (existing->job() != job)
            existing->showJob(job);
        return;
    }
    JobButton* button = keptForReload.take(name);
    if (button) {
        // Back in the folder's order among the buttons made anew.
        flowLayout->removeWidget(button);
        flowLayout->addWidget(button);
        button->showJob(job);
    } else {
        button = createJobButton(name, job->infoText(), previewPathOf(job), job, page, this);
        button->setJobsManager(jobsManager);
        flowLayout->addWidget(button);
        connectButton(button);
    }
    buttons.insert(name, button);

    const bool visible = !filter || filter->accept(job);
    button->setVisible(visible);
    if (autoSelect && visible) {
        button->setAutoExclusive(true);
        button->setChecked(true);
    }
    if (!binding)
        fitToButtons();

    if (job->onUnit)
        emit unitCountsStale();
    if (job->selectOnInsert) {
        button->RenameJob();
        // Cleared so that inserting the same job again starts no second rename.
        job->selectOnInsert = false;
    }
    if (!chosenBeforeReload.isEmpty() && name == chosenBeforeReload) {
        // Cleared before the signal, since a listener may insert or remove jobs. A job hidden by
        // the filter loses its claim without being chosen.
        chosenBeforeReload.clear();
        if (visible) {
            // Whoever hears of the choice may bring the button into view.
            if (binding)
                fitToButtons();
            check(button);
            emit jobChosen(job);
        }
    }
}

void GJobsContainerWidget::JobToBeRemoved(Job* job)
{
    if (!job)
        return;
    if (JobButton* button = buttons.value(job->name)) {
        // The name is noted while the button is still checked, because check(newJobButton) below
        // takes the check from it.
        if (button->isChecked())
            chosenBeforeReload = job->name;
        if (button->isChecked() && newJobButton)
            check(newJobButton);
        emit jobLeaving(job);
        buttons.remove(job->name);
        if (userIsAt(button))
            keepForReload(button, job->name);
        else
            delete button;
    }
    if (job->onUnit)
        emit unitCountsStale();
}

bool GJobsContainerWidget::userIsAt(const JobButton* button)
{
    const QWidget* focused = QApplication::focusWidget();
    return (button->nameText() && button->nameText()->renaming())
           || (focused && (focused == button || button->isAncestorOf(focused)));
}

void GJobsContainerWidget::keepForReload(JobButton* button, const QString& name)
{
    // A folder read anew (an outside change seen by the watcher) removes every job and loads them
    // again at once: the user's place, and a name being typed, stay with the job of that name.
    button->showJob(nullptr);
    // The first button kept queues endReload(), which runs when control is back in the event loop,
    // after jobs loaded again in the same call have claimed their buttons.
    if (keptForReload.isEmpty())
        QMetaObject::invokeMethod(this, &GJobsContainerWidget::endReload, Qt::QueuedConnection);
    delete keptForReload.take(name);
    keptForReload.insert(name, button);
}

void GJobsContainerWidget::endReload()
{
    // Names that did not come back lose their button here.
    const QList<JobButton*> unclaimed = keptForReload.values();
    keptForReload.clear();
    qDeleteAll(unclaimed);
    // A kept button came before the buttons made anew in the focus chain.
    QWidget* previous = nullptr;
    // Tab order is chained anew in layout order: for A, B, C it links A to B and B to C.
    for (int i = 0; i < flowLayout->count(); ++i) {
        QWidget* widget = flowLayout->itemAt(i)->widget();
        if (previous && widget)
            QWidget::setTabOrder(previous, widget);
        if (widget)
            previous = widget;
    }
}

void GJobsContainerWidget::ManagerDestroyed()
{
    setJobsManager(nullptr);
}

void GJobsContainerWidget::JobNameHasChanged(QString oldName, QString newName)
{
    // If the new name already has a button the map stays as it is; inserting would overwrite the
    // pointer to that button.
    if (buttons.contains(oldName) && !buttons.contains(newName))
        buttons.insert(newName, buttons.take(oldName));
}

// Takes ownership of the filter and deletes the old one, so the filter already set must not be
// passed again.
void GJobsContainerWidget::setFilter(GJobsContainerFilter* newFilter)
{
    delete filter;
    filter = newFilter;
    applyFilter();
}

void GJobsContainerWidget::applyFilter()
{
    if (filter) {
        if (newJobButton)
            newJobButton->setVisible(filter->accept(nullptr));
        for (JobButton* button : buttons)
            button->setVisible(filter->accept(button->job()));
    }
    flowLayout->update();
}

void GJobsContainerWidget::selectNewJobButton()
{
    if (autoSelect)
        return;
    // Choosing New Job cancels the remembered job, which would otherwise be chosen again when it
    // is reloaded.
    chosenBeforeReload.clear();
    // Needed where there is no New Job button: nothing else here would take the check away.
    for (JobButton* button : buttons)
        if (button->isChecked())
            uncheck(button);
    if (newJobButton)
        check(newJobButton);
}

void GJobsContainerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A left click on the grid's free space chooses New Job, unless pageChanging is set and
    // returns true.
    if (event->button() == Qt::LeftButton && !(pageChanging && pageChanging()))
        selectNewJobButton();
}
