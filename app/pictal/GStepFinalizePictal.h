// The image-quality wizard's "File Settings" page, also the job dialog's tab of that name. For a
// new job it takes the media name and names the job after its printer and media; for a stored job
// it proposes the measurement's name and, on leaving, stores the measurement with its exports and
// saves the job. In the job dialog (no main window) a name that cannot be a file name is refused.
#pragma once

#include "wizard/GBaseStep.h"

#include <QString>

#include <memory>

class Ui_PictalStep_Finalize;

class GStepFinalizePictal : public GBaseStep {
    Q_OBJECT

public:
    explicit GStepFinalizePictal(GBaseWizard* wizard, QWidget* parent = nullptr);
    ~GStepFinalizePictal() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;
    bool isFinalStep() const override { return false; }

    // Names and stores the measurement, or names the job, and saves; false keeps the page.
    bool FinalizeStepCompleted();
    // Saves the job after a measurement, asking when its settings changed since it was loaded.
    bool saveJob();
    // The exports of the measurement just stored under `baseName` in `measurementFolder`.
    bool exportMeasurement();

    Ui_PictalStep_Finalize* form() const { return ui.get(); }

    QString measurementFolder;
    QString baseName;

private:
    bool inMainWindow() const;
    bool measuring() const;
    bool storeMeasurement(const QString& name);
    bool nameJob(const QString& media);
    // The failure is logged and shown; the page stays.
    bool failSave(const QString& logText, const QString& shownText);

    std::unique_ptr<Ui_PictalStep_Finalize> ui;
};
