// The grid of job buttons of one jobs manager: one button per job in wrapping rows, optionally
// after a "New Job" button, kept in step with the manager, filtered, with exactly one checked
// button standing for the selection. The page it sits in (its parent) gets the buttons' requests as
// GEvents and hears of choices, openings and departures of jobs by the grid's signals.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class FlowLayout;
class GJobsManager;
class Job;
class JobButton;

class GJobsContainerWidget : public QWidget {
    Q_OBJECT

public:
    // Decides which jobs are shown; accept(null) decides the New Job button.
    class GJobsContainerFilter {
    public:
        virtual ~GJobsContainerFilter() = default;
        virtual bool accept(Job* job) = 0;
    };

    GJobsContainerWidget(QWidget* parent, bool withNewJobButton);
    ~GJobsContainerWidget() override;

    void setJobsManager(GJobsManager* manager);
    GJobsManager* boundManager() const { return jobsManager; }
    // Takes ownership of the filter.
    void setFilter(GJobsContainerFilter* newFilter);
    void applyFilter();
    void selectNewJobButton();
    // A command-line run: every newly shown job is selected and the empty area never selects New Job.
    void setSelectsEveryShownJob(bool on) { autoSelect = on; }
    // Whether the page is being left right now; a click then chooses nothing.
    void setPageChangeTest(std::function<bool()> test) { pageChanging = std::move(test); }

    JobButton* newJobButtonWidget() const { return newJobButton; }
    // The checked button; null when none is.
    JobButton* checkedButton() const;

    QMap<QString, JobButton*> buttons;

signals:
    // A job (null: the New Job button) was chosen: clicked, edited, or back after a reload.
    void jobChosen(Job* job);
    // A job was double-clicked.
    void jobOpened(Job* job);
    // A job's button goes; a page that has the job chosen forgets it.
    void jobLeaving(Job* job);
    // The jobs on a handheld unit changed here; the page recounts what is new on it.
    void unitCountsStale();

protected slots:
    void JobInserted(Job* job);
    void JobToBeRemoved(Job* job);
    void ManagerDestroyed();
    void JobNameHasChanged(QString oldName, QString newName);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void connectButton(JobButton* button);
    // Sizes the grid to its buttons.
    void fitToButtons();
    // Whether the keyboard is at the button: it has the focus or its name box is open.
    static bool userIsAt(const JobButton* button);
    // Keeps a button whose job goes while the user is at it, for the job of its name that a
    // reading of the folder brings back at once.
    void keepForReload(JobButton* button, const QString& name);
    // After the reading: deletes the kept buttons no job came back for, and lets Tab go through
    // the buttons in their order again.
    void endReload();
    static void uncheck(JobButton* button);
    static void check(JobButton* button);

    QPointer<GJobsManager> jobsManager;
    FlowLayout* flowLayout;
    JobButton* newJobButton = nullptr;
    // The chosen job while the manager reads its folder again: it is chosen again when it returns.
    QString chosenBeforeReload;
    // The buttons kept, by name, while the manager reads its folder again.
    QMap<QString, JobButton*> keptForReload;
    GJobsContainerFilter* filter = nullptr;
    // The page that gets the buttons' requests.
    QObject* page = nullptr;
    std::function<bool()> pageChanging;
    bool autoSelect = false;
    // A manager's jobs are being given buttons all at once: the grid is sized once, at the end.
    bool binding = false;
};
