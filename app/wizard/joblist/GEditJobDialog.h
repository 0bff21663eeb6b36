// The "Edit job" dialog: the settings pages of a job's wizard as tabs. OK lets every tab check and
// store its values into the job, in tab order, and keeps the dialog open at the first refusal. The
// workflows register how their jobs are edited, so this framework knows none of them.
#pragma once

#include "ui_GEditJobDialog.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class ChartCollection;
class GBaseStep;
class GBaseWizard;
class GJobsManager;
class Job;

class GEditJobDialog : public QDialog {
    Q_OBJECT
public:
    struct Tab {
        const char* title; // translated in the context "GEditJobDialog"
        std::function<GBaseStep*(GBaseWizard* wizard)> makeStep;
    };
    // How the jobs of one kind are edited: the wizard that hosts the pages (made without a parent,
    // never shown), the chart collection it is given (null for none) and the tabs in their order.
    struct KindRow {
        std::function<GBaseWizard*()> makeWizard;
        std::function<ChartCollection*()> chartCollection;
        std::vector<Tab> tabs;
    };
    // A row without a wizard removes the kind.
    static void registerKind(int jobKind, KindRow row);
    static bool kindRegistered(int jobKind);

    // The caller owns the job and keeps it while the dialog lives; without a row for its kind the
    // dialog has no wizard and no tabs.
    explicit GEditJobDialog(Job* job);
    ~GEditJobDialog() override;

    void addStepTabs();
    GBaseWizard* hostingWizard() const { return wizard; }

    Ui::GEditJobDialog ui;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitToPages();

    KindRow row;
    bool fitted = false;
    GBaseWizard* wizard = nullptr;
    Job* job;
};

// The job buttons' editor (JobButton::setJobEditor): runs the dialog for the copy with the
// page's jobs manager; true when the user accepted. A kind nobody registered is only explained.
bool editJobInDialog(Job* copy, GJobsManager* manager);
