// The job-list page of a workflow wizard: a tab widget whose first tab holds the kind's local job
// list and whose further tabs would hold the job lists of handheld-unit mirror folders. The wizard
// drives it as any page; every page call goes to the job-list step of the current tab.
#pragma once

#include "wizard/GBaseStep.h"

#include "jobs/GNoxFoldersManagerBase.h"

#include <QMap>
#include <QPointer>

class GStepJobList;
class QTabWidget;

class GNoxFoldersView : public GBaseStep {
    Q_OBJECT

public:
    // `localList` is the kind's own job-list step for the first tab (a plain GStepJobList when null);
    // the view takes it over.
    explicit GNoxFoldersView(GBaseWizard* wizard, GStepJobList* localList = nullptr);

    // Binds the view to the kind's folders manager; null keeps the local list alone.
    void setFoldersManager(GNoxFoldersManagerBase* manager);
    GNoxFoldersManagerBase* foldersManager() const { return folders; }

    void resizeListColumns();
    // Hides the local tab in easy mode while a unit is connected and unit tabs exist; else puts it back first.
    void updateLocalTab(bool easy, bool unitConnected);
    // Removes a unit's tab; false for the local tab, a bad index, or while a unit is connected.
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
    // Mirror folder name to its job list, in name order; no mirror tabs are built yet.
    QMap<QString, GStepJobList*> unitTabs;

private:
    // Copies the outcome of the current tab's step onto the page the wizard reads.
    void takeOutcome(const GBaseStep* step);

    QTabWidget* tabs;
    GStepJobList* local;
    QPointer<GNoxFoldersManagerBase> folders;
};
