// The body of the spot wizard's measuring and viewing pages: the spots of the job as a wrapping
// list of patch items, one of them the reference with the selected spot's delta E against it by the
// job's formula and tolerance, both spectra in the diagram, the clipboard copy, spots typed in by
// hand, the spot list stored with the job and the spot exports. GUI thread only.
#pragma once

#include "ui_SpotMeasurement.h"

#include "wizard/GBaseStep.h"

#include "kandrel/records.h"

#include <memory>
#include <vector>

class FlowLayout;
class PatchItem;
class SpectralDiagram;

class GSpotBaseMeasurement : public GBaseStep {
    Q_OBJECT

public:
    GSpotBaseMeasurement(const QString& title, GBaseWizard* wizard);
    ~GSpotBaseMeasurement() override;

    void enterStep() override;
    void leaveStep() override;

    // Reads the job's stored spot file into a new spot target and the list (no message when it is
    // missing: the list stays empty).
    void loadSpotList();
    // A widget for a record the caller keeps in the list (or is about to add to it).
    void addPatchItem(ZudiruvData* record, bool makeReference);
    // Appends the record to the list (the panel owns it from now on) and returns it; the counts
    // and the job's unsaved mark follow.
    ZudiruvData* appendSpot(std::unique_ptr<ZudiruvData> record);
    void showSpotSpectrum(PatchItem* item, int curve);
    // Writes the export under the plain name and under name-yyyyMMddHHmmss of the last spot;
    // true when both were written. Names that do not fit the target record write nothing.
    bool saveSpotExports(const QString& folder, const QString& name, const QString& extension);
    // The first "Sample_%i" from `first` on that no spot of the list is named.
    QString nextFreeSampleName(int first) const;
    void assignDefaultName(ZudiruvData* record) const;
    void clearSpotList();
    // The delta E of the selected spot against the reference by the formula code 0 to 4, the
    // selected spot as the first operand of the asymmetric formulas.
    static double deltaE(int formula, const double* selected, const double* reference);

    // For the derived steps and the tests.
    Ui::SpotMeasurement ui;
    SpectralDiagram* diagram() const { return spectra; }
    ZudiruvTarget* spotTarget() const { return target.get(); }
    const std::vector<std::unique_ptr<ZudiruvData>>& spotList() const { return spots; }
    int referencePatchIndex() const { return referenceIndex; }
    float deltaETolerance() const { return tolerance; }
    int deltaEFormula() const { return formula; }
    PatchItem* itemAt(int position) const;
    int itemCount() const;

signals:
    void unsetDeltas();

public slots:
    void OpenSpotColorDialog();
    void CopyClipboard();
    void NewItemAdded(int minimum, int maximum);
    void DeltaSet(PatchItem* item);
    void DeltaUnset();
    void CurrentValue(PatchItem* item, double* lab);
    void DeletePatch(PatchItem* item);
    void spotMeasurementListEdited();
    void ClearPatches();

protected:
    // The job's measuring mode, illuminant and observer put into the instrument's session: on entry,
    // and again on a new link, which holds the unit's own.
    void applyJobSession();
    // Appends the first patch of each row of a read spot file, row `referenceRow` (1-based; 0 for
    // none) as the reference; a spot without a name gets the next free one.
    void appendRowsOf(const ZudiruvTarget& record, int referenceRow);
    // The patch counts of the spot target and the job's unsaved mark follow the list.
    void listChanged();

private:
    struct TargetDeleter {
        void operator()(ZudiruvTarget* record) const;
    };

    FlowLayout* flow = nullptr;
    SpectralDiagram* spectra = nullptr;
    std::unique_ptr<ZudiruvTarget, TargetDeleter> target;
    int referenceIndex = -1;
    std::vector<std::unique_ptr<ZudiruvData>> spots;
    float tolerance = 3.0f;
    int displayValues = 0;
    int densityStandard = 0;
    int formula = 0;
};
