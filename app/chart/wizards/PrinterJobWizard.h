// What the output-control and image-quality wizards share: the job list by printer as the first
// page (the folders view's local tab), their own template lists, the chart definitions of their
// kind, the chart pages' events, keys and connection changes, and comparing two jobs by their
// settings, reference, tolerance set and report template.
#pragma once

#include "jobs/ChartTemplate.h"
#include "wizard/JobListWizard.h"

#include <memory>

class ChartCollection;

class PrinterJobWizard : public JobListWizard {
    Q_OBJECT

public:
    // The job properties a workflow names its reference, tolerance set and report template by.
    struct JobKeys {
        QString referenceType;
        QString referenceFile;
        QString settingsFile;
        QString reportTemplate;
        QString reportType; // the older name of the report template
    };

    // `templates` are the template lists of the workflow.
    PrinterJobWizard(QWidget* mainWindow, const QString& title, int jobKind, ListFactory makeList,
        TemplateLists::Kind templates, JobKeys keys);
    ~PrinterJobWizard() override;

    void dispatchGEvent(GEvent event, QObject* watched) override;
    void keyPressed(int key, bool released) override;
    // Equal settings, reference type, tolerance set and report template; a job without a reference
    // file takes any.
    bool compareJobs(Job* a, Job* b, bool strict) override;
    void buildStepList() override;

public slots:
    void InstrumentConnectionEnd(bool connected) override;

protected:
    // Called by the workflow's constructor once it is built (with a main window): the job list's
    // mask, the pages after it and the main window's connection changes.
    void finishPages(quint16 jobListMask);
    // Makes the workflow's template lists the chosen ones, reading them first when nobody has.
    void useOwnTemplates() const;

private:
    const TemplateLists::Kind templates;
    const JobKeys keys;
    // The wizard's own chart definitions when the main window registered none.
    std::unique_ptr<ChartCollection> ownCharts;
};
