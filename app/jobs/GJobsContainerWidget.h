// The grid of job buttons of one jobs manager: one button per job in wrapping rows, optionally
// after a "New Job" button, kept in step with the manager, filtered, with exactly one checked
// button standing for the selection.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class FlowLayout;
class GJobsManager;
class Job;
class JobButton;
class JobButtonOwner;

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

    JobButton* newJobButtonWidget() const { return newJobButton; }
    // The checked button; null when none is.
    JobButton* checkedButton() const;

    QMap<QString, JobButton*> buttons;

protected slots:
    void JobInserted(Job* job);
    void JobToBeRemoved(Job* job);
    void ManagerDestroyed();
    void JobNameHasChanged(QString oldName, QString newName);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void connectToStep(JobButton* button);
    static void uncheck(JobButton* button);
    static void check(JobButton* button);

    QPointer<GJobsManager> jobsManager;
    FlowLayout* flowLayout;
    JobButton* newJobButton = nullptr;
    // The chosen job while the manager reads its folder again: it is chosen again when it returns.
    QString chosenBeforeReload;
    GJobsContainerFilter* filter = nullptr;
    JobButtonOwner* step = nullptr;
    QObject* stepObject = nullptr;
    bool autoSelect = false;
};
