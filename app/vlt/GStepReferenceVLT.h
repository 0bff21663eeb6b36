// The reference choice of the output-control wizard, on the tolerance-sets page's form: the job's
// current reference, or a new one from the chart definition, a measurement of the job, a file of
// the user's own Lab data, or a CRPC file fitted to the chart. Chosen data are copied into the VLT
// references folder under a numbered name.
#pragma once

#include "wizard/GBaseStep.h"

#include <QObject>

#include <memory>

namespace Ui {
class VLTStep_ToleranceSets;
}
class ReferenceFile;

class GStepReferenceVLT : public GBaseStep {
    Q_OBJECT

public:
    GStepReferenceVLT(const QString& title, GBaseWizard* wizard, Ui::VLTStep_ToleranceSets* form);
    ~GStepReferenceVLT() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    void checkChartReference();
    void fillMeasurementList();
    // Writes the custom file's own Lab data, when it has as many sets as the chart reference, as
    // CGATS to `temporaryPath`.
    bool loadReferenceFile(const QString& chartReferencePath, const QString& customPath, const QString& temporaryPath);
    // Writes the chart reference with the Lab values of the CRPC sets of the same CMYK values.
    bool adaptFromCrpc(const QString& chartReferencePath, const QString& crpcPath, const QString& temporaryPath);

    int referenceType = 2;
    bool chartReferenceUsable = false;

public slots:
    void OnBrowseReference();
    void OnUseReference();
    void ChangeReferenceInformation();

private:
    void chooseNewReference();
    void checkExistingReference();
    // Copies `source` into the VLT references folder under the next numbered name; the stored
    // "VLTReferences/<name>", or empty after a failed copy.
    QString copyNumbered(const QString& source, const QString& baseOf);
    void removeOldReference(const QString& oldReference);
    QString chartReferencePath() const;
    QString vltReferencesFolder() const;
    void warn(const QString& text);

    Ui::VLTStep_ToleranceSets* ui;
    std::unique_ptr<ReferenceFile> chartReference;
};
