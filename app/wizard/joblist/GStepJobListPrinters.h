// The job list of a workflow whose jobs belong to printers (output control, image quality): a
// column of printer buttons beside the jobs. Choosing a printer shows only its jobs and gives a
// new job that printer; printers are added, renamed (carried into every job of the printer) and
// deleted with their jobs from their buttons.
#pragma once

#include "wizard/GStepJobList.h"

#include "jobs/GJobsContainerWidget.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>

class GPrinterButton;

class GStepJobListPrinters : public GStepJobList {
    Q_OBJECT

public:
    // `printerKey` and `mediaKey` are the job properties that name a job's printer and media
    // ("VLTPrinter" and "VLTMedia", "PQPrinter" and "PQMedia").
    GStepJobListPrinters(GBaseWizard* wizard, const QString& printerKey, const QString& mediaKey);

    // Leaving with every printer shown needs a chosen job; a new job gets the chosen printer and the
    // placeholder media name "Medianame".
    void leaveStep() override;
    void setReportButtonEnabled(bool enabled) override;

    void setJobsManager(GJobsManager* manager) override;
    void JobListItemChanged(Job* job) override;
    void removePrinterButton(QAbstractButton* button) override;
    void clearPrinterSelection() override;
    QAbstractButton* selectedPrinterButton() const override;
    QString printerPropertyName() const override { return printerKey; }

    // Makes the buttons of the manager's printers that have none yet, after "Add New Printer"
    // when asked for; nothing in a command-line run.
    void createPrinterButtons(bool withAddButton);
    void addPrinterButton(GPrinterButton* button);
    void selectPrinter(QAbstractButton* button);
    // Asks for a new printer's name and adds its button; the new button, or null when none was added.
    GPrinterButton* addNewPrinter();
    // Whether the job list shows a job (null: the New Job button) under the chosen printer.
    bool acceptsJob(Job* job) const;
    // "<All>" or empty: every printer.
    bool allPrinters() const;

    // The renamer of the job buttons' name box: carries a printer's new name into its button, the
    // manager's printer list and every job of the printer (kind 4 and 7), renaming jobs named
    // after the printer.
    static bool renamePrinter(QAbstractButton* button, const QString& newName);

    // Opens a report file with the desktop's program; tests replace it.
    using DesktopOpener = std::function<bool(const QUrl& url)>;
    static void setDesktopOpener(DesktopOpener opener);
    static bool openOnDesktop(const QUrl& url);

    const QString printerKey;
    const QString mediaKey;
    GPrinterButton* selectedButton = nullptr;
    Job* currentJob = nullptr;
    QMap<QString, GPrinterButton*> printerButtons;

    // The job container's filter by the chosen printer.
    class PrinterJobsFilter : public GJobsContainerWidget::GJobsContainerFilter {
    public:
        explicit PrinterJobsFilter(GStepJobListPrinters* list)
            : list(list)
        {
        }
        bool accept(Job* job) override { return list->acceptsJob(job); }

    private:
        GStepJobListPrinters* list;
    };

public slots:
    virtual void PrinterInserted(QString printer);
    virtual void MediaInserted(QString media);
    // Opens the selected measurement's PDF report, or makes the report when it has none.
    void ShowQCReport() override;
    // Makes the selected measurement's report.
    void CreateQCReport() override;

protected:
    // Makes the report of the stored measurement <folder>/<name>.bin headless; false when it could
    // not be made.
    virtual bool makeReport(const QString& folder, const QString& name);
    // "Show ... Report" found no PDF and could not make one.
    virtual void reportNotMade() {}
    // What a new job gets besides its printer and media name.
    virtual void prepareNewJob(Job& job) { (void)job; }
    // Fills `job` (see loadJobOfMeasurement) for the stored measurement <folder>/<name>.bin; false
    // when there is no such file or the stored job name could leave the jobs folder.
    bool loadStoredMeasurementJob(const QString& folder, const QString& name, Job& job, QString* condition) const;

    // Installs the list's filter on its container; the container owns it from then on.
    void installFilter(GJobsContainerWidget::GJobsContainerFilter* filter);
    // The selected measurement's folder and base name; false without a selection.
    bool selectedMeasurement(QString* folder, QString* name) const;
    // Fills `job` (of the jobs manager's folder, with a default record) with the values stored with
    // the measurement `name` and, when they name a job of that folder, loads that job. False when the
    // stored job name could leave the folder. `condition` gets the measurement condition.
    bool loadJobOfMeasurement(const QString& name, Job& job, QString* condition) const;
};
