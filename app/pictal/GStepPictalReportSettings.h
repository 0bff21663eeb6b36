// The "Report Settings" page of the image-quality wizard: the PQ report template (a folder of the
// data folder's "PQReportTemplate") and the tolerance set that goes with it (a set of the jobs
// manager's "Tolerances" whose report types name the template), stored in the job as
// "PQReportTemplate" and "PQSettingsFile".
#pragma once

#include "reports/ToleranceSettings.h"
#include "wizard/GBaseStep.h"

#include <QString>

#include <memory>

class Ui_PictalStep_ReportSettings;

class GStepPictalReportSettings : public GBaseStep {
    Q_OBJECT

public:
    explicit GStepPictalReportSettings(GBaseWizard* wizard);
    ~GStepPictalReportSettings() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    Ui_PictalStep_ReportSettings* form() const { return ui.get(); }
    // The template's folder when the data folder has it, else "Fogra_M-Score".
    static QString existingTemplate(const QString& name);

    ToleranceSettings toleranceSettings;
    QString tolerancePath;
    QString reportTemplate = QStringLiteral("Fogra_M-Score");

public slots:
    void OnStep2BrowseSettings();
    void onNewToleranceSet();
    void onSaveAsToleranceSet();
    void OnToleranceChanged(QString fileName);
    void OnPQReportTemplateTypeChanged(QString templateDirectory);

private:
    QString tolerancesFolder() const;
    void resetToleranceSettings();
    // Makes current the entry of that text, or none when the list lacks it.
    static void selectText(class QComboBox* box, const QString& text);
    void selectToleranceFile(const QString& name);

    std::unique_ptr<Ui_PictalStep_ReportSettings> ui;
};
