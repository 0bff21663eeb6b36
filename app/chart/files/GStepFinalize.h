// The chart wizard's last page: where the measurement was saved, a traffic light for the
// repeatability of the saved data, the colour-QC service's answer to the upload, the measurement
// and profile folders; leaving it saves the job, asking first when its settings were changed.
#pragma once

#include "wizard/GBaseStep.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class Ui_ChartStep_Finalize;

class GStepFinalize : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::Finalize;
    StepKind stepKind() const override { return Kind; }

    enum class Light { Green, Yellow, Red };

    explicit GStepFinalize(GBaseWizard* wizard);
    static QString pageTitle();
    ~GStepFinalize() override;

    void enterStep() override;
    void leaveStep() override;
    // A one-click run ends here: the user reads where the measurement went and moves on by hand.
    void runOneClick() override;
    bool isFinalStep() const override { return true; }

    bool saveJobOnLeave();
    Light light() const { return shownLight; }
    Ui_ChartStep_Finalize* form() const { return ui.get(); }

    // The light for the repeatability of the CGATS file at path: the average difference between
    // patches with equal RGB or CMYK values, green up to 5.0, yellow up to 15.0, else red; green
    // for a file without device values.
    static Light lightForFile(const QString& path);
    // The user's ICC profile folder when it exists, else the system's.
    static QString profilesFolder();
    // Opens folders in the system's file manager; tests replace it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

public slots:
    void OpenMeasFolder();
    void OpenProfilesFolder();
    void updateFileUploadLabel(const bool& uploaded);

private:
    void showLight(Light light);

    std::unique_ptr<Ui_ChartStep_Finalize> ui;
    Light shownLight = Light::Green;
};
