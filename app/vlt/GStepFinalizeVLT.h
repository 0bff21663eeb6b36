// The output-control wizard's "File Settings" page, also the job dialog's tab of that name. For a
// new job it takes the media name and names the job after its printer and media; for a stored job
// it proposes the measurement's name and, on leaving, stores the measurement with its exports, may
// turn it into the job's reference, saves the job and hands the logo and verdict texts to the QC
// report. In the job dialog (no main window) the media name renames the job and the dialog saves.
#pragma once

#include "chart/files/GStepFileSettings.h"
#include "wizard/GStepFinalizePrinterJob.h"

#include <QString>

#include <memory>

class Ui_VLTFinalize;

class GStepFinalizeVLT : public GStepFinalizePrinterJob {
    Q_OBJECT

public:
    explicit GStepFinalizeVLT(GBaseWizard* wizard, QWidget* parent = nullptr);
    ~GStepFinalizeVLT() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    void showFileSettings();
    // False when the job has no target record.
    bool storeFileSettings();
    // The save road of the four situations; false (after telling the user) keeps the page.
    bool saveResults();

    Ui_VLTFinalize* form() const { return ui.get(); }

    // The logo found on entering.
    QString logoPath;

public slots:
    void OnStepFinalizeBrowseLogo();

protected:
    QString wizardTitle() const override;

private:
    GStepFileSettings::ExportChoices exportChoices() const;
    bool isNewJob() const;
    // A failure is shown and the page stays; the measuring page keeps its backup.
    bool saveMeasurement(const QString& name);
    bool nameNewJob(const QString& typed);

    std::unique_ptr<Ui_VLTFinalize> ui;
};
