// The wizard page on which the user decides how a job is measured: reflection or transmission, the
// table's mode, the measurement condition, calibration, positioning, aperture, illuminant, observer
// and density; for spot jobs the saved and shown values, the delta E formula and tolerance and the
// colour library; for transmission the light-box and substrate spectra. It shows what the
// connected instrument (or, with none, the chosen instrument type) allows, fills itself from the
// wizard's job on entering and checks and stores the choice on leaving.
#pragma once

#include "wizard/GBaseStep.h"
#include "wizard/WizardHost.h"

#include "ui_StepMeasurementSettings.h"

#include <memory>
#include <optional>

#include "kandrel/records.h"

class QLineEdit;
class SpectralDiagram;

class GStepMeasurementSettings : public GBaseStep {
    Q_OBJECT

public:
    explicit GStepMeasurementSettings(GBaseWizard* wizard);
    static QString pageTitle();
    ~GStepMeasurementSettings() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    void initControls();
    void applyInstrumentRules();
    void updatePositioningOptions();
    bool targetRecognitionAvailable(QString& reason);
    bool autopositioningWithoutLinesAvailable(QString& reason);
    void showMeasurementConditionWarning();
    bool loadLightSourceSpectrum(ZudiruvTarget* record);
    bool loadSubstrateSpectrum(ZudiruvTarget* record);

    void fillFromJob();
    // Stores the controls into the job, stopping at the first refusal (blocking); a patch size too
    // small for the aperture is reported after everything else was stored (not blocking). The
    // aperture is set once it was computed.
    void storeSettings(QString& message, bool& blocking, std::optional<int>& aperture);
    bool storeLightBoxSettings(ZudiruvTarget* record, QString& message);

    Ui::StepMeasurementSettings ui;
    SpectralDiagram* ledspd_lightbox = nullptr;
    SpectralDiagram* ledspd_substrate = nullptr;

    bool transmissionAvailable = true;
    bool reflectionAvailable = true;
    // With nothing connected yet this is what the chosen type allows; a connection sets it anew.
    bool manualApertureAvailable = true;
    bool aperture2Available = true;
    bool aperture6Available = true;
    bool aperture8Available = true;
    bool transmissionWorkflowEnabled = false;

protected slots:
    void UpdateUiOnRadioButtonsChanged();
    void ButtonReflectionClicked();
    void ButtonTransmissionClicked();
    void ButtonConditionM3Toggled(bool checked);
    void ButtonConditionM2Toggled(bool checked);
    void MakeDisplayValues(bool);
    void MakeDisplayValues();
    void LoadSpotcolorLibraryClicked();
    void UpdateSPDLightSource();
    void UpdateSPDSubstrate();

private:
    struct SpectrumFile; // one of the two spectra: its record field, member, line edit and diagram

    ZudiruvTarget* record() const;
    WizardInstrument instrument() const;
    bool isSpotWizard() const;
    bool positioningOptionAvailable(QString& reason);
    void multiConditionCheck();
    void fillSpotLibraries();
    QStringList colorLibraryFiles() const;
    void pickSpectrum(const SpectrumFile& file, const QString& caption, const QString& folder);
    bool loadSpectrum(const SpectrumFile& file, ZudiruvTarget* record);
    SpectrumFile lightSource();
    SpectrumFile substrate();

    std::unique_ptr<ZudiruvData> lightSourceSpectrum;
    std::unique_ptr<ZudiruvData> substrateSpectrum;
    // The instrument as the page was last entered or left.
    WizardInstrument current;
    bool spotLibraryConnected = false;
};

// True when the connected instrument's model name, or with none connected the chosen type, names a
// handheld ("nox") unit; false without a connection object.
bool isNoxModelOrType(const WizardInstrument& instrument);

// Shows a loaded spectrum and its path, or nothing.
void showSpectrum(const QString& path, const ZudiruvData* record, QLineEdit* lineEdit, SpectralDiagram* diagram);
