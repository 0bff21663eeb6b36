// The job-list page of a workflow wizard: a tab widget whose first tab holds the kind's local job
// list and one further tab per handheld-unit mirror folder of the kind's folders manager, named
// after the folder and marked " (offline)" while its unit is not connected. The wizard drives it
// as any page; every page call goes to the job-list step of the current tab.
#pragma once

#include "wizard/GBaseStep.h"

#include "jobs/GNoxFoldersManagerBase.h"

#include <QDir>
#include <QMap>
#include <QPointer>

class GStepJobList;
class QTabWidget;

class GNoxFoldersView : public GBaseStep {
    Q_OBJECT

public:
    // The local tab's step comes from the wizard's createJobListStep; the view owns it.
    explicit GNoxFoldersView(GBaseWizard* wizard);

    // Binds the view to the kind's folders manager; null keeps the local list alone.
    void setFoldersManager(GNoxFoldersManagerBase* manager);
    GNoxFoldersManagerBase* foldersManager() const { return folders; }

    void resizeListColumns();
    // Unit tabs can be closed (their mirrors deleted) in the workflows that keep unit mirrors.
    void updateTabsClosable();
    // Hides the local tab in easy mode while a unit is connected and unit tabs exist; else puts it back first.
    void updateLocalTab(bool easy, bool unitConnected);
    // Removes a unit's tab and its mirror folder; refused (with a warning) while a unit is connected.
    // False when nothing was removed.
    bool deleteNoxFolderTab(int index);

    QTabWidget* tabWidget() const { return tabs; }
    GStepJobList* localJobList() const { return local; }

    void onGEvent(GEvent* event, QObject* watched) override;
    void enterStep() override;
    void leaveStep() override;
    void afterLeaveStep() override;
    void loadFromTemplate() override;
    GBaseStep* activeStep() override;
    void instrumentConnectionChanged(bool connected) override;
    void spectralUnitDetached() override;
    void cancelStep() override;
    void runOneClick() override;
    void enableNavigation() override;
    GJobsManager* stepJobsManager() const override;

    const int jobKind;
    // Mirror folder name to its job list, in name order.
    QMap<QString, GStepJobList*> unitTabs;

public slots:
    void JobManagerAdded(QString folderName, QObject* jobsManager);
    void InstrumentConnectionEnd(QString folderName, bool connected);
    void CurrentChanged(int index);
    // Empties a folder, depth first; hidden entries stay, and a symbolic link is removed as a
    // link, never followed.
    void DeleteDir(QDir folder);
    void JobExportedFromLocal();
    void StartSync(bool created);

private:
    // Copies the outcome of the current tab's step onto the page the wizard reads.
    void takeOutcome(const GBaseStep* step);
    int tabIndexOf(const QString& folderName) const;
    void setCloseButtonVisible(int index, bool visible);
    // Names each unit tab's close button, which Qt makes nameless, by what it does.
    void nameCloseButtons();

    QTabWidget* tabs;
    GStepJobList* local;
    QPointer<GNoxFoldersManagerBase> folders;
};
