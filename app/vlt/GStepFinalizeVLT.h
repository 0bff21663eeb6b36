// The output-control wizard's "File Settings" page, also the job dialog's tab of that name. For a
// new job it takes the media name and names the job after its printer and media; for a stored job
// it proposes the measurement's name and, on leaving, stores the measurement with its exports, may
// turn it into the job's reference, saves the job and hands the logo and verdict texts to the QC
// report. In the job dialog (no main window) the media name renames the job and the dialog saves.
#pragma once

#include "chart/GStepFileSettings.h"
#include "wizard/GBaseStep.h"

#include <QString>

#include <memory>

class Ui_VLTFinalize;

class GStepFinalizeVLT : public GBaseStep {
    Q_OBJECT

public:
    explicit GStepFinalizeVLT(GBaseWizard* wizard, QWidget* parent = nullptr);
    ~GStepFinalizeVLT() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;
    bool isFinalStep() const override { return false; }

    void showFileSettings();
    // False when the job has no target record.
    bool storeFileSettings();
    // The save road of the four situations; false (after telling the user) keeps the page.
    bool saveResults();
    // Saves the stored job, asking first when its settings changed since it was loaded.
    bool saveJobAsking();
    // The exports of the measurement just stored under `baseName`.
    bool exportMeasurement();

    Ui_VLTFinalize* form() const { return ui.get(); }

    // The logo found on entering, and the folder and base name the save road chose.
    QString logoPath;
    QString measurementFolder;
    QString baseName;

public slots:
    void OnStepFinalizeBrowseLogo();

private:
    GStepFileSettings::ExportChoices exportChoices() const;
    bool inMainWindow() const;
    bool isNewJob() const;
    bool saveMeasurement(const QString& name);
    bool nameNewJob(const QString& typed);
    // The failure is logged and shown; the page stays and the measuring page's backup is kept.
    bool failSave(const QString& logText, const QString& shownText);

    std::unique_ptr<Ui_VLTFinalize> ui;
};
