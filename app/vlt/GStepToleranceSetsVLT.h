// The "VLT Reference" page of the output-control wizard: the report type and its QC template, media
// absolute or relative, and the tolerance set, listed by type, shown in the type's editor, created,
// saved, imported and exported. It carries the reference choice (GStepReferenceVLT) on its form.
#pragma once

#include "reports/ToleranceSettings.h"
#include "wizard/GBaseStep.h"

#include <QObject>

#include <memory>

namespace Ui {
class VLTStep_ToleranceSets;
}
class GStepReferenceVLT;
class ToleranceSetWidget;

class GStepToleranceSetsVLT : public GBaseStep {
    Q_OBJECT

public:
    explicit GStepToleranceSetsVLT(GBaseWizard* wizard);
    ~GStepToleranceSetsVLT() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    // "VLTReportTemplate/<type>/VLTReport.xml" of the data folder exists.
    static bool reportTemplateExists(const QString& reportType);
    void selectReportTypeFromJob();
    void loadToleranceFile(const QString& path);

    Ui::VLTStep_ToleranceSets* form() const { return ui.get(); }
    GStepReferenceVLT* referenceStep() const { return reference.get(); }
    ToleranceSetWidget* currentEditor() const;
    QString currentReportType() const { return reportType; }
    QString currentToleranceFile() const { return toleranceFile; }

public slots:
    void OnRadioMediaAbsolute();
    void OnRadioMediaRelative();
    void onImportToleranceSet();
    void onExportToleranceSet();
    void onNewToleranceSet();
    void onSaveToleranceSet();
    void onSaveAsToleranceSet();
    void OnStep2ValueChanged();
    void OnComboBoxCDFChanged(int index);
    void insertNewCbTolerance(const QString& newItem);
    void OnToleranceChanged(const QString& filePath);
    void AdvancedModeSelected(bool easyMode);
    void OnQCReportTemplateTypeChanged(const QString& templateDirectory);
    QString requestNewToleranceName();

private:
    QString tolerancesFolder() const;
    static QString vltTolerancesFolder();
    void markSaved();
    void fillFormulaList();
    void setSettingsGroupsVisible(bool visible);
    void showEditorOfCurrentType();
    // Reads the editor and the formula into the record and writes it to the current file; a failure
    // is shown and leaves the file as it was.
    bool writeCurrentSet();
    bool saveRecord(const QString& path);
    void warn(const QString& text, bool critical = false);

    std::unique_ptr<Ui::VLTStep_ToleranceSets> ui;
    std::unique_ptr<GStepReferenceVLT> reference;
    QString reportType;
    QString toleranceFile;
    ToleranceSettings settings;
};
