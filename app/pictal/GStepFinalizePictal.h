// The image-quality wizard's "File Settings" page, also the job dialog's tab of that name. For a
// new job it takes the media name and names the job after its printer and media; for a stored job
// it proposes the measurement's name and, on leaving, stores the measurement with its exports and
// saves the job. In the job dialog (no main window) a name that cannot be a file name is refused.
#pragma once

#include "wizard/GStepFinalizePrinterJob.h"

#include <QString>

#include <memory>

class Ui_PictalStep_Finalize;

class GStepFinalizePictal : public GStepFinalizePrinterJob {
    Q_OBJECT

public:
    explicit GStepFinalizePictal(GBaseWizard* wizard, QWidget* parent = nullptr);
    ~GStepFinalizePictal() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    // Names and stores the measurement, or names the job, and saves; false keeps the page.
    bool FinalizeStepCompleted();

    Ui_PictalStep_Finalize* form() const { return ui.get(); }

protected:
    QString wizardTitle() const override;

private:
    bool measuring() const;
    bool storeMeasurement(const QString& name);
    bool nameNewJob(const QString& media);

    std::unique_ptr<Ui_PictalStep_Finalize> ui;
};
