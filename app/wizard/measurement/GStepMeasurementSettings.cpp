/*
 * Shows a job's measurement settings, narrows them to what the instrument can do, and writes the
 * user's choice back into the job's record. On entering, applyInstrumentRules() takes the
 * instrument snapshot `current` and sets the availability flags, then fillFromJob() puts the
 * record into the widgets, and last the positioning choice decides which later steps are shown. On
 * leaving, storeSettings() writes the widgets back and reports an obstacle through its arguments,
 * and leaveStep() turns that into a refusal, a question or consent. loadFromTemplate() works
 * beside this cycle: it puts a chart template's values into the record and marks them on the page.
 * The light source and the substrate spectrum share one set of functions, told apart by a
 * SpectrumFile.
 */
#include "wizard/GStepMeasurementSettings.h"

#include "wizard/GBaseWizard.h"

#include "wizard/DiagramOfSpectra.h"

#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"

#include "foundation/ClickableLabels.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/TypedNumber.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstring>
#include <tuple>

#include "kandrel/files.h"
#include "kandrel/formats.h"
#include "kandrel/library.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

namespace {

// Handheld and vq spectral units position nothing: the page neither shows nor stores a positioning.
bool showsJobPositioning(const WizardInstrument& i)
{
    return !(i.nox || i.typeNox || i.vqSpectralUnit);
}

// The job kinds this page tells apart. Any kind but kSpotKind takes the non-spot branches; the
// other two matter only for the multi-condition option and the density row.
constexpr int kSpotKind = 2;
constexpr int kChartKind = 3;
constexpr int kVltKind = 4;
// Spectrum paths are stored whole in fields of 400 bytes, the terminating zero included.
constexpr qsizetype kSpectrumPathBytes = 400;
// The destination on the unit, with the backslashes its path is given in;
// LoadSpotcolorLibraryClicked() puts it into the transfer entry.
const char* const kUnitColorLibraryFolder = "\\NOX\\SPOT\\COLORLIBRARY";

void showWidgets(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* widget : widgets)
        widget->setVisible(visible);
}

void enableWidgets(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

// Buttons of one group exclude each other, so none can be unchecked alone.
void uncheckAll(std::initializer_list<QAbstractButton*> buttons)
{
    for (QAbstractButton* button : buttons) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        // Exclusivity comes back at once, so that the next button checked clears its neighbours
        // again.
        button->setAutoExclusive(true);
    }
}

// Blue marks a setting the chart template names; black takes the mark back. The style sheet
// replaces whatever the label had before.
void markLabel(QWidget* label, bool blue)
{
    label->setStyleSheet(blue ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
}

// Tries a whole number first, then a fraction, both in the C form with a decimal point: "12" gives
// 12, "1.5" gives 1.5, and "1,5" fails. On failure *value is left as it was, so a caller's default
// survives.
bool parsesAsNumber(const QString& text, double* value = nullptr)
{
    bool ok = false;
    const int integer = text.toInt(&ok, 10);
    if (ok) {
        if (value)
            *value = integer;
        return true;
    }
    const double number = text.toDouble(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

} // namespace

// Describes one of the page's two spectra by pointers to members, so that loading, showing,
// picking and storing are written once. `field` is the path in the record, `spectrum` the page's
// own loaded data, and `read` the library function that takes the path out of a record and returns
// 0 when it cannot read the file. lightSource() and substrate() build the two descriptions.
struct GStepMeasurementSettings::SpectrumFile {
    char (ZudiruvTarget::*field)[400];
    std::unique_ptr<ZudiruvData> GStepMeasurementSettings::*spectrum;
    int (*read)(ZudiruvTarget*, ZudiruvData*);
    QLineEdit* lineEdit;
    SpectralDiagram* diagram;
};

// A connected unit is judged by its model name, an unconnected one by its type name; upper and
// lower case make no difference. Without an existing connection the answer is no, whatever the
// names say.
bool isNoxModelOrType(const WizardInstrument& instrument)
{
    if (!instrument.connectionExists)
        return false;
    const QString& name = instrument.connected ? instrument.modelName : instrument.typeName;
    return ModelWords::hasNox(name, ModelWords::Case::AnyCase);
}

// Clears the field and the diagram before anything else, so an empty path or a null record blanks
// both; pickSpectrum() uses that after a failed load. The diagram is repainted in either case.
void showSpectrum(const QString& path, const ZudiruvData* record, QLineEdit* lineEdit, SpectralDiagram* diagram)
{
    lineEdit->clear();
    diagram->clearSpectra();
    if (!path.isEmpty() && record) {
        diagram->addSpectrum(QColor(0, 0, 255), {});
        diagram->setSpectrum(0, *record);
        lineEdit->setText(path);
    }
    diagram->update();
}

QString GStepMeasurementSettings::pageTitle()
{
    return tr("Measurement Settings");
}

GStepMeasurementSettings::GStepMeasurementSettings(GBaseWizard* owner)
    : GBaseStep(pageTitle(), owner)
{
    ui.setupUi(this);
    ledspd_lightbox = new SpectralDiagram(ui.ledspd_lightboxArea);
    ledspd_substrate = new SpectralDiagram(ui.ledspd_substrateArea);
    // Read before initControls(), which sets up the light box only when this is on. The value
    // stays for the life of the page, so a later change of the setting reaches only a page built
    // anew.
    transmissionWorkflowEnabled = Settings::value(Settings::EnableTransmissionWorkflow).toBool();

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui.radioBtnTargetRecognition),
                                    static_cast<QAbstractButton*>(ui.radioBtnAutopositioningNoLines),
                                    static_cast<QAbstractButton*>(ui.radioBtnAutopositioningWithLines),
                                    static_cast<QAbstractButton*>(ui.radioBtnManualPositioning)})
        connect(button, &QAbstractButton::clicked, this, &GStepMeasurementSettings::UpdateUiOnRadioButtonsChanged);
    connect(ui.pushButtonReflection, &QAbstractButton::clicked, this, &GStepMeasurementSettings::ButtonReflectionClicked);
    connect(ui.pushButtonTransmission, &QAbstractButton::clicked, this, &GStepMeasurementSettings::ButtonTransmissionClicked);
    // These two listen to toggled(), which setChecked() emits too: the filter warning can
    // therefore come while fillFromJob() restores a job's M2 or M3, as well as after a click.
    connect(ui.pushButtonConditionM3, &QAbstractButton::toggled, this, &GStepMeasurementSettings::ButtonConditionM3Toggled);
    connect(ui.pushButtonConditionM2, &QAbstractButton::toggled, this, &GStepMeasurementSettings::ButtonConditionM2Toggled);
    connect(ui.lightsourcebtn, &QAbstractButton::clicked, this, &GStepMeasurementSettings::UpdateSPDLightSource);
    connect(ui.substratebtn, &QAbstractButton::clicked, this, &GStepMeasurementSettings::UpdateSPDSubstrate);

    initControls();
    makeBuddyLabelsClickable(this);

    // The slot has two overloads, so the one taking the clicked() argument has to be named.
    for (QCheckBox* box : {ui.checkBoxLab, ui.checkBoxXYZ, ui.checkBoxLuv, ui.checkBoxLCH, ui.checkBoxDensityRGB,
                           ui.checkBoxVisualDensity, ui.checkBoxDensityCMYK})
        connect(box, &QAbstractButton::clicked, this, qOverload<bool>(&GStepMeasurementSettings::MakeDisplayValues));
    ui.labelTargetRecognitionNotSupported->hide();
    connect(ui.checkBoxUseLightBox, &QAbstractButton::toggled, ui.groupBoxLightBox, &QWidget::setVisible);
    for (QWidget* widget : {static_cast<QWidget*>(ui.checkBoxUseLightBox), static_cast<QWidget*>(ui.groupBoxLightBox)}) {
        QSizePolicy policy = widget->sizePolicy();
        // Hidden widgets keep their room, so the page does not shift when the light box comes and
        // goes.
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
}

GStepMeasurementSettings::~GStepMeasurementSettings() = default;

// Null while the wizard has no job; the methods that read or write settings test for it and then
// do nothing.
ZudiruvTarget* GStepMeasurementSettings::record() const
{
    return wizard && wizard->job ? wizard->job->target : nullptr;
}

// Without a host the result is a default WizardInstrument. Callers that need steady answers use
// the copy in `current` instead.
WizardInstrument GStepMeasurementSettings::instrument() const
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    return host ? host->connectedInstrument() : WizardInstrument{};
}

bool GStepMeasurementSettings::isSpotWizard() const
{
    return wizard && wizard->jobKind == kSpotKind;
}

GStepMeasurementSettings::SpectrumFile GStepMeasurementSettings::lightSource()
{
    return {&ZudiruvTarget::Light_Box_Illumination, &GStepMeasurementSettings::lightSourceSpectrum,
            Zudiruv_GetLightBoxIllumination, ui.lineEditLightboxSpd, ledspd_lightbox};
}

GStepMeasurementSettings::SpectrumFile GStepMeasurementSettings::substrate()
{
    return {&ZudiruvTarget::Substrate_Zudiruv, &GStepMeasurementSettings::substrateSpectrum, Zudiruv_GetSubstrateZudiruv,
            ui.lineEditSubstrateSpd, ledspd_substrate};
}

// Fills the lists and sets what depends on the job kind alone. It runs once, from the constructor;
// whatever depends on the instrument is left to applyInstrumentRules() on each entry.
void GStepMeasurementSettings::initControls()
{
    ui.comboBoxIlluminant->clear();
    // The items keep the order of the library's tables, because the record stores the bare index:
    // fillFromJob() selects by it and storeSettings() writes currentIndex() back. Sorting this
    // list, or the two below, would give stored jobs another meaning.
    for (const char* name : s_pIlluminant)
        ui.comboBoxIlluminant->addItem(QString::fromLatin1(name));
    ui.comboBoxIlluminant->setCurrentIndex(ui.comboBoxIlluminant->findText(QStringLiteral("D50")));
    ui.comboBoxObserver->clear();
    for (const char* name : s_pObserver)
        ui.comboBoxObserver->addItem(QString::fromLatin1(name));
    ui.comboBoxObserver->setCurrentIndex(ui.comboBoxObserver->findText(QStringLiteral("2")));
    ui.comboBoxDensity->clear();
    for (const char* name : s_pDensityName)
        ui.comboBoxDensity->addItem(QString::fromLatin1(name));

    showWidgets({ui.labelAutoposMode, ui.lineEditAutoposMode}, false);

    if (isSpotWizard()) {
        showWidgets({ui.groupBoxMode, ui.groupBoxCalibrationMode, ui.groupBoxAutoposition, ui.groupBoxLightBox,
                    ui.ledspd_lightboxArea, ui.lineEditLightboxSpd, ui.lightsourcebtn, ui.labelLightSource},
                   false);
        showWidgets({ui.groupBoxWhatToSave, ui.groupBoxDisplayValues, ui.groupBoxDeltaE}, true);
        ui.comboBoxCDF->clear();
        // The text itself is what a job stores under "deltaE", and fillFromJob() looks it up
        // letter by letter. A reworded entry would no longer be found in stored jobs, which would
        // then show the first formula.
        const char* const formulas[] = {"delta E", "delta E CMC(1:1)", "delta E CMC(2:1)", "delta E 94", "delta E 2000"};
        for (int id = 0; id < 5; ++id)
            ui.comboBoxCDF->addItem(QString::fromLatin1(formulas[id]), id);
        ui.comboBoxCDF->setCurrentIndex(0);
        // Shown in the desktop's number format, so 3.0 reads "3.00" or "3,00"; storeSettings()
        // turns it back into the C form.
        ui.lineEditDETolerance->setText(numberLocale().toString(3.0, 'f', 2));
    } else {
        showWidgets({ui.groupBoxWhatToSave, ui.groupBoxDisplayValues, ui.groupBoxDeltaE}, false);
        // Nothing shows the density again; the multi-condition option comes back with Reflection.
        if (wizard && wizard->jobKind == kVltKind)
            showWidgets({ui.labelDensity, ui.comboBoxDensity, ui.pushButtonMultiMeasurementCondition,
                        ui.labelMultiMeasurementCondition},
                       false);
    }

    // With the workflow off the page ends its setup here, and no spectrum file is read.
    if (!transmissionWorkflowEnabled) {
        showWidgets({ui.checkBoxUseLightBox, ui.groupBoxLightBox}, false);
        return;
    }
    // The equal-energy spectrum the light box starts with, where the user keeps one.
    Utils::EnsureFolder(Utils::GetDataFolder(), QStringLiteral("Lightbox"));
    QString path;
    Utils::MakeRelativeToDataFolder(Utils::GetLightboxFolder() + QStringLiteral("/equalenergy.spd.txt"), path);
    // The loaders take their path from a record, and a job's record must not change for a mere
    // starting value, so a scratch one carries it. The loaded data goes into the page's own
    // members all the same.
    auto scratch = std::make_unique<ZudiruvTarget>();
    Zudiruv_ParseFile(scratch.get(), nullptr);
    Utils::WriteRecordText(scratch->Light_Box_Illumination, path);
    // Both diagrams start from the same file. A file that cannot be loaded leaves its field and
    // diagram as they are.
    Utils::WriteRecordText(scratch->Substrate_Zudiruv, path);
    if (loadLightSourceSpectrum(scratch.get()))
        showSpectrum(path, lightSourceSpectrum.get(), ui.lineEditLightboxSpd, ledspd_lightbox);
    if (loadSubstrateSpectrum(scratch.get()))
        showSpectrum(path, substrateSpectrum.get(), ui.lineEditSubstrateSpd, ledspd_substrate);
    // The library releases what it keeps inside the record; the struct itself goes with the
    // unique_ptr afterwards.
    Zudiruv_FreeTarget(scratch.get());
}

void GStepMeasurementSettings::enterStep()
{
    // The rules have to run first: they refresh `current` and the aperture flags, which
    // fillFromJob() reads, and they check default buttons that the job's own values must then be
    // able to replace.
    applyInstrumentRules();
    fillFromJob();
    // Buttons checked by the code emit no clicked(), so the slot is called by hand to bring the
    // following steps in line with the job's positioning.
    UpdateUiOnRadioButtonsChanged();
}

// Enables the M0, M1, M2 option or asks for a firmware update; whether the option is visible at
// all is the caller's decision.
void GStepMeasurementSettings::multiConditionCheck()
{
    // With a unit connected the library's flag decides, otherwise the instrument type has to do.
    // storeSettings() refuses by the same test, so the two have to change together.
    const bool available = current.connected ? Zudiruv_Get_s_bMultiMeasurementConditionEnabled() == 1 : current.typeQmxVq;
    if (available) {
        enableWidgets({ui.pushButtonMultiMeasurementCondition, ui.labelMultiMeasurementCondition}, true);
        ui.labelMultiMeasurementCondition->setText(tr("M0, M1, M2"));
        return;
    }
    // A new job may still ask for it, for an instrument updated later.
    enableWidgets({ui.pushButtonMultiMeasurementCondition, ui.labelMultiMeasurementCondition}, !wizard || !wizard->jobSelected);
    ui.labelMultiMeasurementCondition->setText(tr("M0, M1, M2 (Please update firmware to use this option.)"));
}

// The names are sorted, and both the combo box and fillFromJob() rely on that one order: the file
// at place 0 is item 1, behind the <None> entry. No manager or no folder gives an empty list.
QStringList GStepMeasurementSettings::colorLibraryFiles() const
{
    GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    if (!manager)
        return {};
    const QDir folder(manager->colorLibraryFolder(false));
    if (!folder.exists())
        return {};
    return folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void GStepMeasurementSettings::fillSpotLibraries()
{
    ui.comboBoxSpotcolorLibraries->clear();
    ui.comboBoxSpotcolorLibraries->addItem(QStringLiteral("<None>"));
    for (const QString& file : colorLibraryFiles())
        ui.comboBoxSpotcolorLibraries->addItem(QFileInfo(file).completeBaseName());
    // The first library is preselected where there is one; fillFromJob() replaces the choice when
    // the job has a library value of its own.
    if (ui.comboBoxSpotcolorLibraries->count() > 1)
        ui.comboBoxSpotcolorLibraries->setCurrentIndex(1);
    // The list is filled anew on each entry, but the button must be connected once: a second
    // connection would open the file dialog twice for one click.
    if (!spotLibraryConnected) {
        connect(ui.buttonLoadSpotLib, &QAbstractButton::clicked, this, &GStepMeasurementSettings::LoadSpotcolorLibraryClicked);
        spotLibraryConnected = true;
    }
}

// Shows, hides and preselects widgets by what the instrument can do. A connected unit is judged by
// its own flags and offers; without one, the `type...` flags of the chosen instrument type stand
// in for it.
void GStepMeasurementSettings::applyInstrumentRules()
{
    // The snapshot the page works with until the next entry or until leaveStep() takes a new one,
    // so the rules and the filling see the same instrument.
    current = instrument();
    const WizardInstrument& i = current;
    const bool spot = isSpotWizard();
    const int kind = wizard ? wizard->jobKind : 0;
    // Everything counts as available until a connected unit says otherwise, so that a job can be
    // prepared without one. storeSettings() refuses by these same flags.
    transmissionAvailable = reflectionAvailable = aperture2Available = aperture6Available = aperture8Available = true;

    if (i.connected) {
        // The offers come in a fixed order: reflection, transmission, then the 2, 6 and 8 mm
        // apertures. Widgets of an offer that is missing are hidden here, and the branches below
        // add to that.
        reflectionAvailable = i.offers[0];
        transmissionAvailable = i.offers[1];
        aperture2Available = i.offers[2];
        aperture6Available = i.offers[3];
        aperture8Available = i.offers[4];
        manualApertureAvailable = i.notQmxS2BasicOrVq;
        enableWidgets({ui.btnApertureManual, ui.lblApertureManual}, manualApertureAvailable);
        showWidgets({ui.pushButtonTransmission, ui.labelTransmission}, transmissionAvailable);
        showWidgets({ui.pushButtonReflection, ui.labelReflection}, reflectionAvailable);
        ui.groupBoxMeasuringAperture->show();
        showWidgets({ui.btnAperture2, ui.lblAperture2}, aperture2Available);
        showWidgets({ui.btnAperture6, ui.lblAperture6}, aperture6Available);
        showWidgets({ui.btnAperture8, ui.lblAperture8}, aperture8Available);
    }

    // Picks the smallest aperture on offer: a unit with 6 and 8 mm gets 6. Automatic is the way
    // out when no fixed size is available, so that some button is always checked.
    const auto firstAvailableFixedAperture = [this]() {
        if (aperture2Available)
            ui.btnAperture2->setChecked(true);
        else if (aperture6Available)
            ui.btnAperture6->setChecked(true);
        else if (aperture8Available)
            ui.btnAperture8->setChecked(true);
        else
            ui.btnApertureAutomatic->setChecked(true);
    };
    QWidget* const m1[] = {ui.pushButtonConditionM1, ui.labelConditionM1};
    QWidget* const m3[] = {ui.pushButtonConditionM3, ui.labelConditionM3};
    QWidget* const multi[] = {ui.pushButtonMultiMeasurementCondition, ui.labelMultiMeasurementCondition};
    const auto show = [](QWidget* const (&widgets)[2], bool visible) {
        for (QWidget* widget : widgets)
            widget->setVisible(visible);
    };

    // The first matching branch wins, so the order of the tests matters: a unit flagged both vq
    // and pivra is treated as vq. The connected units come first, then the types of unconnected
    // ones, and the last branch also takes an instrument nothing is known of.
    if (i.connected && i.vqNonQmx) {
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxMode, ui.groupBoxCalibrationMode}, false);
        show(m1, true);
        show(m3, true);
        show(multi, true);
        // Showing the option and allowing it are separate: the call above makes it visible, this
        // one decides whether it can be clicked and which text stands beside it.
        multiConditionCheck();
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic}, true);
        showWidgets({ui.btnApertureManual, ui.lblApertureManual}, false);
        ui.btnAperture6->setChecked(true);
        ui.groupBoxSpotLib->hide();
    } else if (i.connected && i.nox) {
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxMode, ui.groupBoxCalibrationMode}, false);
        show(m1, true);
        show(m3, false);
        show(multi, false);
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic, ui.btnApertureManual, ui.lblApertureManual}, false);
        (i.noxQuillor ? ui.btnAperture2 : ui.btnAperture6)->setChecked(true);
        ui.groupBoxDisplayValues->hide();
        GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
        // A library can be chosen only in the spot wizard, and only when its jobs are the mirror
        // of a unit. The list is filled before the box is shown, and afresh each time, as the
        // folder may have changed.
        if (spot && manager && manager->isNoxMirror()) {
            fillSpotLibraries();
            ui.groupBoxSpotLib->show();
        } else {
            ui.groupBoxSpotLib->hide();
        }
    } else if (i.connected && i.vq) {
        ui.groupBoxAutoposition->setVisible(!spot);
        showWidgets({ui.groupBoxMode, ui.groupBoxCalibrationMode}, false);
        ui.pushButtonHighSpeed->setChecked(true);
        show(m1, true);
        // Only a starting value: fillFromJob() runs next and checks the job's own condition.
        ui.pushButtonConditionM1->setChecked(true);
        show(m3, false);
        show(multi, false);
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic, ui.btnApertureManual, ui.lblApertureManual}, false);
        firstAvailableFixedAperture();
        ui.groupBoxSpotLib->hide();
    } else if (i.connected && i.pivra) {
        // A spot job has no chart to position on, so the positioning and calibration boxes stay
        // away in the spot wizard, here and in the branches that follow.
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxCalibrationMode}, !spot);
        ui.groupBoxMode->hide();
        show(m1, false);
        show(multi, false);
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic, ui.btnApertureManual, ui.lblApertureManual}, false);
        ui.btnAperture2->setChecked(true);
        ui.groupBoxSpotLib->hide();
    } else if (i.connected) {
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxMode}, !spot);
        ui.groupBoxCalibrationMode->setVisible(!spot && !i.pvq);
        if (i.pvq) {
            show(m1, true);
            ui.pushButtonConditionM1->setChecked(true);
            // Among the units of this branch the multi-condition option belongs to pvq ones, and
            // there only to spot and chart jobs; the unconnected case at the end draws the same
            // line by kind.
            if (kind == kSpotKind || kind == kChartKind) {
                show(multi, true);
                multiConditionCheck();
            }
        } else {
            ui.pushButtonConditionM0->setChecked(true);
            show(m1, false);
            show(multi, false);
        }
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic}, !spot);
        showWidgets({ui.btnApertureManual, ui.lblApertureManual}, !spot && !i.pvq);
        showWidgets({ui.radioBtnTargetRecognition, ui.labelTargetRecognition}, i.pvq);
        ui.groupBoxSpotLib->hide();
    } else if (i.typeNox || i.typeNoxQuillor) {
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxMode, ui.groupBoxCalibrationMode}, false);
        show(m1, true);
        show(m3, false);
        show(multi, false);
        showWidgets({ui.pushButtonTransmission, ui.labelTransmission}, false);
        showWidgets({ui.pushButtonReflection, ui.labelReflection}, true);
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic, ui.btnAperture8, ui.lblAperture8,
                    ui.btnApertureManual, ui.lblApertureManual},
                   false);
        showWidgets({ui.btnAperture2, ui.lblAperture2}, i.typeNoxQuillor);
        showWidgets({ui.btnAperture6, ui.lblAperture6}, !i.typeNoxQuillor);
        (i.typeNoxQuillor ? ui.btnAperture2 : ui.btnAperture6)->setChecked(true);
        showWidgets({ui.groupBoxDisplayValues, ui.groupBoxSpotLib}, false);
    } else if (i.typePivraS2) {
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxCalibrationMode}, !spot);
        ui.groupBoxMode->hide();
        show(m1, false);
        show(m3, true);
        show(multi, false);
        // The aperture row is hidden as a whole, but its buttons still hold a value: fillFromJob()
        // replaces a stored automatic aperture with a fixed one for this type.
        ui.groupBoxMeasuringAperture->hide();
        ui.groupBoxSpotLib->hide();
    } else {
        showWidgets({ui.groupBoxAutoposition, ui.groupBoxMode}, !spot);
        ui.groupBoxCalibrationMode->setVisible(i.typeQmx && !spot);
        if (i.typeQmx) {
            ui.pushButtonConditionM0->setChecked(true);
            show(m1, false);
        } else {
            show(m1, true);
            ui.pushButtonConditionM1->setChecked(true);
        }
        // With the type alone to go by, the option is shown without the firmware test;
        // storeSettings() still makes that test before it accepts the choice.
        show(multi, !i.typeQmx && (kind == kSpotKind || kind == kChartKind));
        showWidgets({ui.btnApertureAutomatic, ui.lblApertureAutomatic}, !spot);
        showWidgets({ui.btnApertureManual, ui.lblApertureManual}, i.typeQmx && !spot);
        showWidgets({ui.radioBtnTargetRecognition, ui.labelTargetRecognition}, !i.typeQmx);
        ui.groupBoxSpotLib->hide();
    }
    // Comes last because it reads whether the branches above have hidden the positioning box.
    updatePositioningOptions();
}

// Three cases: instruments that may know target recognition and positioning without lines show
// both, greyed with a note where the test fails; other non-spot instruments lose the two options
// but keep the rest; and for spot jobs and nox units the whole box goes.
void GStepMeasurementSettings::updatePositioningOptions()
{
    // All notes are hidden first, so one left from an earlier instrument cannot stay when its
    // option has become available.
    showWidgets({ui.widgetPositioningNotes, ui.labelPositioningNote, ui.labelTargetRecognitionNotSupported,
                ui.labelAutoposNotSupported, ui.labelTargetRecognitionNotSupportedHint, ui.labelAutoposNotSupportedHint},
               false);
    const WizardInstrument& i = current;
    const bool spot = isSpotWizard();
    if (!spot && (i.typeQmxVq || i.pvq)) {
        showWidgets({ui.radioBtnTargetRecognition, ui.labelTargetRecognition, ui.radioBtnAutopositioningNoLines,
                    ui.labelAutopositioningNoLines},
                   true);
        // Each row ties an option to its test, its widgets and its two notes; a further option
        // with the same behaviour needs just another row.
        const struct {
            bool (GStepMeasurementSettings::*test)(QString&);
            QWidget* button;
            QWidget* label;
            QWidget* note;
            QLabel* hint;
        } options[] = {
            {&GStepMeasurementSettings::targetRecognitionAvailable, ui.radioBtnTargetRecognition,
             ui.labelTargetRecognition, ui.labelTargetRecognitionNotSupported, ui.labelTargetRecognitionNotSupportedHint},
            {&GStepMeasurementSettings::autopositioningWithoutLinesAvailable, ui.radioBtnAutopositioningNoLines,
             ui.labelAutopositioningNoLines, ui.labelAutoposNotSupported, ui.labelAutoposNotSupportedHint},
        };
        for (const auto& option : options) {
            QString reason;
            const bool available = (this->*option.test)(reason);
            enableWidgets({option.button, option.label}, available);
            if (available)
                continue;
            // The notes run below the whole row, one line each, where the narrow positioning
            // column would stack them taller than the page.
            showWidgets({ui.widgetPositioningNotes, ui.labelPositioningNote, option.note}, !ui.groupBoxAutoposition->isHidden());
            if (!reason.isEmpty()) {
                option.hint->setText(reason);
                // isHidden() asks for the box's own state. isVisible() would also be false while
                // the page is not on the screen yet, and the hint would be missing on entry.
                option.hint->setVisible(!ui.groupBoxAutoposition->isHidden());
            }
        }
        return;
    }
    if (!spot && !i.nox && !i.typeNox) {
        showWidgets({ui.radioBtnTargetRecognition, ui.labelTargetRecognition, ui.radioBtnAutopositioningNoLines,
                    ui.labelAutopositioningNoLines},
                   false);
        return;
    }
    ui.groupBoxAutoposition->hide();
}

// The common test of both firmware-dependent options. `reason` is filled only where the user can
// do something about it, by attaching the sensing unit or updating; otherwise callers bring a
// general text of their own.
bool GStepMeasurementSettings::positioningOptionAvailable(QString& reason)
{
    if (!(current.connected && current.pvq)) {
        if (current.typeQmxVq)
            reason.clear();
        return false;
    }
    WizardHost* host = wizard ? wizard->host() : nullptr;
    // Without a host the unit counts as absent, which means no and no reason.
    switch (host ? host->positioningFirmware() : PositioningFirmware::NoPvqUnit) {
    case PositioningFirmware::Ready:
        return true;
    case PositioningFirmware::SensingUnitDetached:
        reason = tr("Please attach sensing unit to use this option.");
        return false;
    case PositioningFirmware::Outdated:
        reason = tr("Please update firmware to use this option.");
        return false;
    case PositioningFirmware::NoPvqUnit:
        break;
    }
    return false;
}

// This test and the next give the same answer. They are separate members because the table in
// updatePositioningOptions() and the fallback in fillFromJob() take one test per option by
// pointer.
bool GStepMeasurementSettings::targetRecognitionAvailable(QString& reason)
{
    return positioningOptionAvailable(reason);
}

bool GStepMeasurementSettings::autopositioningWithoutLinesAvailable(QString& reason)
{
    return positioningOptionAvailable(reason);
}

// Turns the positioning choice into the steps that follow: manual positioning or target
// recognition gets its step and the other's is masked out, while autopositioning needs neither.
void GStepMeasurementSettings::UpdateUiOnRadioButtonsChanged()
{
    if (!wizard || !wizard->jobSelected)
        return;
    // Nox units have no positioning choice, so a manual button still checked from before must not
    // bring the step back for them.
    const bool manual = ui.radioBtnManualPositioning->isChecked() && !isNoxModelOrType(current);
    const bool automatic = ui.radioBtnAutopositioningNoLines->isChecked() || ui.radioBtnAutopositioningWithLines->isChecked();
    const bool recognition = ui.radioBtnTargetRecognition->isChecked() && (current.typeQmxVq || current.pvq);
    const StepKind manualStep = StepKind::ManualPositioning;
    const StepKind recognitionStep = StepKind::RecognizeTarget;
    if (manual) {
        QString position;
        // One known corner position, Pos0 or Pos1, is enough for the job to count as taught. Only
        // the presence of the value is used here, not its text.
        const bool taught = wizard->job && (wizard->job->getValue(QStringLiteral("Pos0"), position)
                                            || wizard->job->getValue(QStringLiteral("Pos1"), position));
        // A one-click run passes over manual positioning when the job knows the position.
        wizard->setStepModeMask(manualStep, wizard->oneClickRun && taught ? GBaseWizard::EasyJob | GBaseWizard::AdvancedJob
                                                                          : wizard->currentModeBit());
        wizard->setStepModeMask(recognitionStep, 0);
    } else if (automatic) {
        wizard->setStepModeMask(manualStep, 0);
        wizard->setStepModeMask(recognitionStep, 0);
    } else if (recognition) {
        wizard->setStepModeMask(recognitionStep, wizard->currentModeBit());
        wizard->setStepModeMask(manualStep, 0);
    } else {
        // None of the choices applies to this instrument: the masks stay as they were and no
        // update is needed.
        return;
    }
    wizard->updateStepVisibility();
}

void GStepMeasurementSettings::ButtonReflectionClicked()
{
    if (!ui.pushButtonReflection->isChecked())
        return;
    // Brings back what ButtonTransmissionClicked() hides, but not for nox and pivra units, whose
    // rules keep the multi-condition option off the page.
    if (!isNoxModelOrType(current) && !current.pivra)
        showWidgets({ui.pushButtonConditionM3, ui.labelConditionM3, ui.pushButtonMultiMeasurementCondition,
                    ui.labelMultiMeasurementCondition},
                   true);
    // Unchecking matters as much as hiding: storeLightBoxSettings() goes by the check mark, and a
    // hidden but checked box would store the transmission workflow in a reflection job.
    ui.checkBoxUseLightBox->setChecked(false);
    showWidgets({ui.checkBoxUseLightBox, ui.groupBoxLightBox}, false);
}

void GStepMeasurementSettings::ButtonTransmissionClicked()
{
    if (!ui.pushButtonTransmission->isChecked())
        return;
    // M3 and the multi-condition choice are about to be hidden. A hidden button stays checked and
    // would still be stored, so the choice moves to M0 first.
    if (ui.pushButtonConditionM3->isChecked() || ui.pushButtonMultiMeasurementCondition->isChecked())
        ui.pushButtonConditionM0->setChecked(true);
    showWidgets({ui.pushButtonConditionM3, ui.labelConditionM3, ui.pushButtonMultiMeasurementCondition,
                ui.labelMultiMeasurementCondition},
               false);
    if (isSpotWizard())
        return;
    if (transmissionWorkflowEnabled)
        ui.checkBoxUseLightBox->show();
    // The box's contents follow both the setting and the check mark, as the user may have
    // unchecked it before.
    ui.groupBoxLightBox->setVisible(transmissionWorkflowEnabled && ui.checkBoxUseLightBox->isChecked());
}

void GStepMeasurementSettings::ButtonConditionM3Toggled(bool checked)
{
    if (checked)
        showMeasurementConditionWarning();
}

void GStepMeasurementSettings::ButtonConditionM2Toggled(bool checked)
{
    if (checked)
        showMeasurementConditionWarning();
}

// Reminds the user of the filter that M2 or M3 needs. It applies to units whose filters are
// changed by hand, and only while the library reports the needed filter as not mounted.
void GStepMeasurementSettings::showMeasurementConditionWarning()
{
    // The flag lives in the library and so outlasts this page; it is what limits the reminders,
    // together with the reset at the end.
    if (!Zudiruv_Get_s_bMeasurementConditionWarnings())
        return;
    // Concerns qmx units and connected pivra units that are not vq as well; the rest have nothing
    // to be reminded of.
    if (!current.qmx && !(current.connected && current.pivra && !current.vq))
        return;
    if (ui.pushButtonConditionM2->isChecked() && Zudiruv_Get_s_nUVCut() == 0) {
        // These units switch their filters themselves.
        if (current.pvq || current.vqSpectralUnit)
            return;
        // A polarization filter reported as mounted only adds a line to the text: the UV cut
        // filter is asked for in both cases.
        reportRunFailure(wizard, this, tr("Warning"),
            Zudiruv_Get_s_nPolFilter() == 1
                ? tr("Warning: Measurement Condition M2 requires the UV cut filter.\nThe polarization filter might be mounted.\nPlease mount the UV cut filter and click OK.")
                : tr("Warning: Measurement Condition M2 requires the UV cut filter.\nPlease mount the UV cut filter and click OK."),
            false);
    } else if (ui.pushButtonConditionM3->isChecked() && Zudiruv_Get_s_nPolFilter() == 0) {
        reportRunFailure(wizard, this, tr("Warning"),
            tr("Warning: Measurement Condition M3 requires the polarization filter.\nPlease mount the polarization filter and click OK."),
            false);
    }
    // Unless the setting asks for the warnings each time, the flag is dropped here and the first
    // test ends later calls.
    if (Settings::value(Settings::ShowMeasurementConditionWarnings).toInt() != Settings::Always)
        Zudiruv_Set_s_bMeasurementConditionWarnings(0);
}

// Reads the spectrum whose path stands in `target` into the page's own member. The record is not
// changed, since a scratch record carries the full path to the library's reader.
bool GStepMeasurementSettings::loadSpectrum(const SpectrumFile& file, ZudiruvTarget* target)
{
    std::unique_ptr<ZudiruvData>& loaded = this->*file.spectrum;
    // Emptied before the attempt, so that after a failure the previous file's data cannot pass for
    // that of the new one.
    loaded.reset();
    // A path relative to the data folder is read from there, whatever the working folder is; the
    // record keeps it relative.
    QString path = Utils::ReadRecordText(target->*file.field);
    // A stored "Lightbox/led.txt" becomes the data folder followed by "/Lightbox/led.txt"; an
    // absolute path passes unchanged.
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = Utils::GetDataFolder() + QLatin1Char('/') + path;
    auto scratch = std::make_unique<ZudiruvTarget>();
    auto spectrum = std::make_unique<ZudiruvData>();
    // A path that fits the record while relative may be too long once the data folder stands
    // before it, so the write is tested too. The check comes first and spares the reader a path
    // that was not stored.
    if (!Utils::WriteRecordText(scratch.get()->*file.field, path) || file.read(scratch.get(), spectrum.get()) == 0)
        return false;
    loaded = std::move(spectrum);
    return true;
}

bool GStepMeasurementSettings::loadLightSourceSpectrum(ZudiruvTarget* target)
{
    return loadSpectrum(lightSource(), target);
}

bool GStepMeasurementSettings::loadSubstrateSpectrum(ZudiruvTarget* target)
{
    return loadSpectrum(substrate(), target);
}

// Asks for a file, stores its path and shows its curve. Cancelling, or having no record, changes
// nothing; a path that is too long is refused before the record is touched.
void GStepMeasurementSettings::pickSpectrum(const SpectrumFile& file, const QString& caption, const QString& folder)
{
    ZudiruvTarget* target = record();
    const QString chosen = PromptService::getOpenFileName({this, caption, folder, tr("SPD (*.txt)")});
    if (chosen.isEmpty() || !target)
        return;
    QString path;
    Utils::MakeRelativeToDataFolder(chosen, path);
    const QByteArray bytes = path.toUtf8();
    // The length counts in UTF-8 bytes, not characters: 399 bytes still fit beside the terminating
    // zero and 400 do not, and 250 letters of two bytes each are already too many.
    if (bytes.size() >= kSpectrumPathBytes) {
        PromptService::critical(this, tr("Measurement settings"),
                                tr("Spectral data can not be loaded from '%1'. The path is too long.").arg(path));
        return;
    }
    // The path has to be in the record before loading, because loadSpectrum() takes it from there.
    Utils::WriteRecordText(target->*file.field, path);
    if (loadSpectrum(file, target)) {
        showSpectrum(path, (this->*file.spectrum).get(), file.lineEdit, file.diagram);
        return;
    }
    PromptService::critical(this, tr("Measurement settings"),
        tr("Spectral data can not be loaded from '%1'. Please select a different spectral data file.").arg(path));
    // The record keeps the path: leaving the page reports it.
    showSpectrum(QString(), nullptr, file.lineEdit, file.diagram);
}

void GStepMeasurementSettings::UpdateSPDLightSource()
{
    pickSpectrum(lightSource(), tr("Select lightbox LED"), Utils::GetLightboxFolder());
}

void GStepMeasurementSettings::UpdateSPDSubstrate()
{
    pickSpectrum(substrate(), tr("Select substrate"), QString());
}

// Puts the record into the widgets and leaves the record itself alone. It relies on the rules
// having run just before: a value the job lacks, or one outside its range, mostly leaves the
// default they or initControls() set.
void GStepMeasurementSettings::fillFromJob()
{
    ZudiruvTarget* t = record();
    if (!t)
        return;
    Job* job = wizard->job;
    const WizardInstrument& i = current;
    const bool spot = isSpotWizard();
    const bool nox = isNoxModelOrType(i);

    // The transmission reference area limits the chart's width.
    const bool transmissionPossible = !(i.transmissionReferenceWidth > 0.0 && t->Target_Size_X > i.transmissionReferenceWidth);
    // A reference width of 0 sets no limit. With a width of 200, a chart 210 wide rules
    // transmission out, while one of exactly 200 still passes.
    const QString tip = transmissionPossible ? QString() : tr("Transmission measurement not possible with selected chart:\nNo reference area.");
    for (QWidget* widget : {static_cast<QWidget*>(ui.pushButtonTransmission), static_cast<QWidget*>(ui.labelTransmission),
                            static_cast<QWidget*>(ui.labelTransmissionWarning)})
        widget->setToolTip(tip);
    enableWidgets({ui.pushButtonTransmission, ui.labelTransmission}, transmissionPossible);
    ui.labelTransmissionWarning->setVisible(!transmissionPossible);
    // Mode 0 is transmission. A job that asks for it with too wide a chart is shown as reflection
    // instead, and storeSettings() then writes reflection into the job.
    if (transmissionPossible && job->measuringMode == 0) {
        ui.pushButtonTransmission->setChecked(true);
        showWidgets({ui.pushButtonConditionM3, ui.labelConditionM3, ui.pushButtonMultiMeasurementCondition,
                    ui.labelMultiMeasurementCondition},
                   false);
        if (!spot) {
            ui.checkBoxUseLightBox->setVisible(transmissionWorkflowEnabled);
            ui.checkBoxUseLightBox->setChecked(t->Transmission_Workflow == 1);
            ui.groupBoxLightBox->setVisible(transmissionWorkflowEnabled && t->Transmission_Workflow == 1);
        }
    } else {
        ui.pushButtonReflection->setChecked(true);
        showWidgets({ui.checkBoxUseLightBox, ui.groupBoxLightBox}, false);
    }

    // The counterpart of the mapping in storeSettings(): 2 is contactless, 1 fast, and 0 or an
    // unknown number up and down.
    switch (t->Fast_Measuring_Mode) {
    case 2: ui.pushButtonModeContactless->setChecked(true); break;
    case 1: ui.pushButtonModeFast->setChecked(true); break;
    default: ui.pushButtonModeUpDown->setChecked(true); break;
    }
    (t->Calibration_Frequency != 0 ? ui.pushButtonHighSpeed : ui.pushButtonHighAccuracy)->setChecked(true);

    // The record holds millimetres for a fixed aperture, -1 for manual and 0 for automatic; a size
    // without a button falls to automatic.
    switch (t->Measuring_Aperture) {
    case -1: ui.btnApertureManual->setChecked(true); break;
    case 2: ui.btnAperture2->setChecked(true); break;
    case 6: ui.btnAperture6->setChecked(true); break;
    case 8: ui.btnAperture8->setChecked(true); break;
    default: ui.btnApertureAutomatic->setChecked(true); break;
    }
    // `with8` says whether 8 mm may be picked; the nox case below leaves it out.
    const auto checkFirstFixed = [this](bool with8) {
        if (aperture2Available)
            ui.btnAperture2->setChecked(true);
        else if (aperture6Available)
            ui.btnAperture6->setChecked(true);
        else if (with8 && aperture8Available)
            ui.btnAperture8->setChecked(true);
        else
            ui.btnApertureAutomatic->setChecked(true);
    };
    // For nox units the record's aperture does not count: the first size on offer replaces it.
    if (nox)
        checkFirstFixed(false);
    // These units show no automatic aperture, so a job that stores 0 gets the first fixed size on
    // offer. An aperture the job names is kept, and storeSettings() refuses it if the unit lacks
    // it.
    if (t->Measuring_Aperture == 0 && (i.vq || (i.connected && i.pivra && !i.vq) || i.typePivraS2))
        checkFirstFixed(true);

    // All four are cleared first, as the branches below check one button and the choice of an
    // earlier job must not remain.
    if (showsJobPositioning(i)) {
        uncheckAll({ui.radioBtnTargetRecognition, ui.radioBtnAutopositioningNoLines, ui.radioBtnAutopositioningWithLines,
                    ui.radioBtnManualPositioning});
        // An option the instrument lacks falls back to manual positioning, with the reason.
        const auto chooseOrFallBack = [&](bool (GStepMeasurementSettings::*test)(QString&), QAbstractButton* button,
                                          const QString& unsupported) {
            QString reason;
            if ((this->*test)(reason)) {
                button->setChecked(true);
                return;
            }
            // The test's own reason is given only to instruments that could have the option after
            // an update or with the sensing unit; the others get the plain "not supported" text.
            const bool reasoned = (i.pvq || i.typeQmxVq) && !reason.isEmpty();
            // Unattended, the fallback to manual positioning could not go on.
            reportRunFailure(wizard, nullptr, tr("Tessora"), reasoned ? reason : unsupported, false);
            // With the manual button checked, storeSettings() will later write manual positioning
            // into the record in place of the option the instrument lacks.
            ui.radioBtnManualPositioning->setChecked(true);
        };
        // Recognition is looked at first and wins over positioning. Without it,
        // Use_AutoPositioning 1 with a lines value of 0 or 1 selects one of the two
        // autopositioning buttons, and other pairs mean manual.
        if (t->Use_AutoRecognition == 1 || t->Use_AutoRecognition == 2)
            chooseOrFallBack(&GStepMeasurementSettings::targetRecognitionAvailable, ui.radioBtnTargetRecognition,
                             tr("Automatic target recognition is not supported by the connected instrument."));
        else if (t->Use_AutoPositioning != 1)
            ui.radioBtnManualPositioning->setChecked(true);
        else if (t->Use_AutoPositioning_Lines == 0)
            chooseOrFallBack(&GStepMeasurementSettings::autopositioningWithoutLinesAvailable,
                             ui.radioBtnAutopositioningNoLines,
                             tr("Autopositioning without lines is not supported by the connected instrument."));
        else if (t->Use_AutoPositioning_Lines == 1)
            ui.radioBtnAutopositioningWithLines->setChecked(true);
        else
            ui.radioBtnManualPositioning->setChecked(true);
    }

    // An index outside the list is passed over, so the box keeps its present entry instead of
    // going blank.
    for (auto [box, index] : {std::pair{ui.comboBoxIlluminant, t->Illuminant}, std::pair{ui.comboBoxObserver, t->Observer},
                              std::pair{ui.comboBoxDensity, t->Density}})
        if (index >= 0 && index < box->count())
            box->setCurrentIndex(index);

    if (job->kind == kSpotKind) {
        ui.checkBoxSaveSpectralValues->setChecked(t->Save_Spectral != 0);
        ui.checkBoxSaveLabValues->setChecked(t->Save_Lab != 0);
        ui.checkBoxSaveXYZValues->setChecked(t->Save_XYZ != 0);
        ui.checkBoxSaveDensity->setChecked(t->Save_Density != 0);
        ui.checkBoxSaveCxF->setChecked(t->Save_CxF != 0);
        const QCheckBox* const display[] = {ui.checkBoxLab, ui.checkBoxXYZ, ui.checkBoxLuv, ui.checkBoxLCH,
                                            ui.checkBoxDensityRGB, ui.checkBoxVisualDensity, ui.checkBoxDensityCMYK};
        // The array order is the bit order and has to match the one in MakeDisplayValues().
        // Display_Values 5, binary 101, checks bit 0 and bit 2: Lab and Luv.
        for (int bit = 0; bit < 7; ++bit)
            const_cast<QCheckBox*>(display[bit])->setChecked((t->Display_Values >> bit) & 1);
        QString formula;
        job->getValue(QStringLiteral("deltaE"), formula);
        // An unknown or missing formula is not found and gives -1, which max() turns into the
        // first entry.
        ui.comboBoxCDF->setCurrentIndex(std::max(0, ui.comboBoxCDF->findText(formula, Qt::MatchExactly | Qt::MatchCaseSensitive)));
        QString tolerance;
        bool number = false;
        const double value = job->getValue(QStringLiteral("deltaETolerance"), tolerance) ? tolerance.toDouble(&number) : 0.0;
        ui.lineEditDETolerance->setText(numberLocale().toString(number ? value : 3.0, 'f', 2));
        QString library;
        if (job->getValue(QStringLiteral("ColorLibraryFile"), library)) {
            // <None> is the start, and it stays when the stored library is empty or no longer in
            // the folder.
            ui.comboBoxSpotcolorLibraries->setCurrentIndex(0);
            const QStringList files = library.isEmpty() ? QStringList() : colorLibraryFiles();
            for (int at = 0; at < files.size(); ++at) {
                // The stored value is built the same way in storeSettings(), from the base name: a
                // file "Coated.txt" matches "ColorLibrary/Coated.txt". The two forms have to stay
                // equal.
                if (QStringLiteral("ColorLibrary/") + QFileInfo(files[at]).completeBaseName() + QStringLiteral(".txt") == library) {
                    // One further than the file's place, because item 0 is <None>.
                    ui.comboBoxSpotcolorLibraries->setCurrentIndex(at + 1);
                    break;
                }
            }
        }
    }

    if (transmissionWorkflowEnabled && t->Transmission_Workflow == 1) {
        for (const SpectrumFile& file : {lightSource(), substrate()}) {
            const QString path = Utils::ReadRecordText(t->*file.field);
            // The path is shown before loading is tried. A file that cannot be read thus stays
            // named in the field, and storeLightBoxSettings() can name it when the page is left.
            file.lineEdit->setText(path);
            file.diagram->clearSpectra();
            file.diagram->update();
            if (loadSpectrum(file, t))
                showSpectrum(path, (this->*file.spectrum).get(), file.lineEdit, file.diagram);
        }
    }

    // Three_Conditions is asked first: such a job also carries Measurement_Condition 1 and would
    // otherwise show as plain M1.
    if (t->Three_Conditions == 1) {
        uncheckAll({ui.pushButtonConditionM0, ui.pushButtonConditionM1, ui.pushButtonConditionM2, ui.pushButtonConditionM3});
        ui.pushButtonMultiMeasurementCondition->setChecked(true);
    } else {
        QAbstractButton* const conditions[] = {ui.pushButtonConditionM0, ui.pushButtonConditionM1, ui.pushButtonConditionM2,
                                               ui.pushButtonConditionM3};
        // The range test guards the array access. With a number outside it nothing stays checked,
        // and storeSettings() then leaves the stored condition as it is.
        if (t->Measurement_Condition >= 0 && t->Measurement_Condition <= 3)
            conditions[t->Measurement_Condition]->setChecked(true);
        else
            uncheckAll({ui.pushButtonConditionM0, ui.pushButtonConditionM1, ui.pushButtonConditionM2, ui.pushButtonConditionM3,
                        ui.pushButtonMultiMeasurementCondition});
    }
}

// Stores the settings and decides whether the wizard may move on; `accepted` carries the answer. A
// blocking message stops the move, and any other becomes a question, except on the way back, which
// no message holds up.
void GStepMeasurementSettings::leaveStep()
{
    QString message;
    bool blocking = true;
    std::optional<int> aperture;
    // The unit may have been connected, removed or exchanged while the page was open, so the
    // settings are tested against the instrument of this moment.
    current = instrument();
    storeSettings(message, blocking, aperture);
    // Set only when the user answers No below, so that this case can be told from a refusal by the
    // page; a former answer must not linger.
    leaveDeclined = false;
    ZudiruvTarget* t = record();
    if (!t) {
        accepted = true;
        return;
    }
    if (!message.isEmpty() && !wizard->lastMoveBackward) {
        // A command-line run has nobody to answer whether to go on: it stops as on a blocking message.
        if (blocking || wizard->commandLineRun) {
            reportRunFailure(wizard, this, tr("Tessora"), message, false);
            accepted = false;
            return;
        }
        const auto answer = PromptService::ask({PromptService::Kind::Question, this, tr("Tessora"),
                                                message + QLatin1Char('\n') + tr("Do you want to continue?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        // Anything but Yes, closing the box included, keeps the user on the page.
        if (answer != QMessageBox::Yes) {
            leaveDeclined = true;
            accepted = false;
            return;
        }
    }
    // Going back never wipes an aperture that was not computed.
    if (aperture)
        t->Measuring_Aperture = *aperture;
    // Sent last, when the record is complete with its aperture, so that a receiver reading the
    // record finds the new settings.
    wizard->dispatchGEvent(GEvent(GEvent::MeasuringSetupChanged), this);
    accepted = true;
}

// Writes the widgets into the record from top to bottom. A refusal ends the run where it occurs,
// with `message` set and `blocking` true. `aperture` is handed back instead of stored and stays
// empty when the run ends before it is known, which tells leaveStep() to keep the record's value.
void GStepMeasurementSettings::storeSettings(QString& message, bool& blocking, std::optional<int>& aperture)
{
    accepted = true;
    ZudiruvTarget* t = record();
    if (!t)
        return;
    Job* job = wizard->job;
    const WizardInstrument& i = current;
    // Returns nothing, so `return refuse(...)` both reports the obstacle and leaves the function.
    const auto refuse = [&](const QString& text) {
        message = text;
        blocking = true;
        accepted = false;
    };
    const int apertureMax = Zudiruv_Get_s_nMeasuringApertureMax();
    const int apertureMin = Zudiruv_Get_s_nMeasuringApertureMin();

    const bool transmission = ui.pushButtonTransmission->isChecked();
    // The buttons can still hold a mode the unit lacks, as hiding a button does not uncheck it;
    // the same is true of the apertures further down.
    if (transmission && !transmissionAvailable)
        return refuse(tr("Current job settings are not supported. Transmission is not available."));
    if (!transmission && !reflectionAvailable)
        return refuse(tr("Current job settings are not supported. Reflection is not available."));
    job->measuringMode = transmission ? 0 : 1;
    // Both fields hold the same number: 1 for reflection, 0 for transmission.
    t->Reflection = job->measuringMode;

    t->Fast_Measuring_Mode = ui.pushButtonModeUpDown->isChecked() ? 0 : ui.pushButtonModeContactless->isChecked() ? 2 : 1;
    // 0 stands for high accuracy. For high speed the number comes from the instrument, not from
    // the job, so storing a job with another unit can change it.
    t->Calibration_Frequency = ui.pushButtonHighAccuracy->isChecked() ? 0 : i.highSpeedCalibrationFrequency;
    // Units that show no positioning choice leave the job's as it was.
    if (showsJobPositioning(i)) {
        // An existing value of 1 or 2 is left alone, since both mean recognition and the page has
        // one button for them; only a 0 is raised to 1.
        if (!ui.radioBtnTargetRecognition->isChecked())
            t->Use_AutoRecognition = 0;
        else if (t->Use_AutoRecognition == 0)
            t->Use_AutoRecognition = 1;
        if (ui.radioBtnAutopositioningWithLines->isChecked()) {
            t->Use_AutoPositioning = 1;
            t->Use_AutoPositioning_Lines = 1;
        } else if (ui.radioBtnAutopositioningNoLines->isChecked()) {
            t->Use_AutoPositioning = 1;
            t->Use_AutoPositioning_Lines = 0;
        } else {
            // The lines flag is 1 for manual positioning too, so it tells something only together
            // with Use_AutoPositioning.
            t->Use_AutoPositioning = 0;
            t->Use_AutoPositioning_Lines = 1;
        }
    }
    t->Illuminant = ui.comboBoxIlluminant->currentIndex();
    t->Observer = ui.comboBoxObserver->currentIndex();
    t->Density = ui.comboBoxDensity->currentIndex();

    // 0 stays for the automatic aperture, the case without a branch below.
    int chosenAperture = 0;
    if (ui.btnApertureManual->isChecked()) {
        if (!manualApertureAvailable)
            return refuse(tr("Current job settings are not supported. Manual aperture is not available."));
        chosenAperture = -1;
    } else if (ui.btnAperture2->isChecked()) {
        if (!aperture2Available)
            return refuse(tr("Current job settings are not supported. 2mm aperture is not available."));
        chosenAperture = 2;
    } else if (ui.btnAperture6->isChecked()) {
        if (!aperture6Available)
            return refuse(tr("Current job settings are not supported. 6mm aperture is not available."));
        chosenAperture = 6;
    } else if (ui.btnAperture8->isChecked()) {
        if (!aperture8Available)
            return refuse(tr("Current job settings are not supported. 8mm aperture is not available."));
        chosenAperture = apertureMax;
    }
    // Handed over only after the chosen size has passed its test. A refusal further down does not
    // take it back, so a move backward still stores it.
    aperture = chosenAperture;

    // The patch-size question comes after everything else is stored, so that Yes keeps it all.
    QString patchWarning;
    if (job->kind != kSpotKind && t->AutoPositioning_Mode != 107) {
        // The size the patches are measured against. For automatic and manual it is the smallest
        // one the unit offers, which is the mildest test; nox units take the library's minimum.
        int effective = 0;
        if (chosenAperture == 2 || chosenAperture == 6 || chosenAperture == 8)
            effective = chosenAperture;
        else if (chosenAperture <= 0)
            effective = isNoxModelOrType(i) ? apertureMin
                        : aperture2Available ? 2
                        : aperture6Available ? 6
                        : aperture8Available ? 8
                                             : 0;
        const double patchWidth = t->Target_Size_X / t->Patches_X;
        const double patchHeight = t->Target_Size_Y / t->Patches_Y;
        // The aperture needs a margin of 1.5 mm, and reaching it exactly is still too small. With
        // a 6 mm aperture the limit is 7.5: a chart 150 mm wide with 20 patches gives 7.5 and
        // warns, with 15 patches it gives 10 and passes.
        if (patchWidth <= effective + 1.5 || patchHeight <= effective + 1.5)
            patchWarning = tr("Warning: patch size (%sx%x%sy%mm) too small for %ap%mm aperture.")
                               .replace(QLatin1String("%sx%"), QString::number(patchWidth, 'g', 6))
                               .replace(QLatin1String("%sy%"), QString::number(patchHeight, 'g', 6))
                               .replace(QLatin1String("%ap%"), QString::number(effective));
    }

    if (ui.pushButtonMultiMeasurementCondition->isChecked()) {
        const bool available = i.connected ? Zudiruv_Get_s_bMultiMeasurementConditionEnabled() == 1 : i.typeQmxVq;
        // Instruments that can gain the option by an update are told so; for the others it is
        // simply not available.
        if (!available)
            return refuse(i.typeQmxVq || i.pvq || i.vqSpectralUnit
                              ? tr("Current job settings are not supported. Please update firmware to use M0,M1,M2.")
                              : tr("Current job settings are not supported. M0,M1,M2 is not available."));
    }
    // Two groups with different gaps: the first cannot measure M1, the second, vq and nox units,
    // not M3. The condition is tested before it is stored, so a refusal leaves the record's former
    // one in place.
    if ((i.connected && i.pivra && !i.vq) || (i.qmx && !i.pvq)) {
        if (ui.pushButtonConditionM1->isChecked())
            return refuse(tr("Measurement condition M1 is not supported.\nPlease select a different measurement condition."));
    } else if ((i.vq || i.nox) && ui.pushButtonConditionM3->isChecked()) {
        return refuse(tr("Measurement condition M3 is not supported.\nPlease select a different measurement condition."));
    }
    // Cleared first, then set again only for the multi-condition choice, which stores 1 in both
    // fields. M2, for one, stores condition 2 with Three_Conditions 0.
    t->Three_Conditions = 0;
    if (ui.pushButtonConditionM0->isChecked())
        t->Measurement_Condition = 0;
    else if (ui.pushButtonConditionM1->isChecked())
        t->Measurement_Condition = 1;
    else if (ui.pushButtonConditionM2->isChecked())
        t->Measurement_Condition = 2;
    else if (ui.pushButtonConditionM3->isChecked())
        t->Measurement_Condition = 3;
    else if (ui.pushButtonMultiMeasurementCondition->isChecked())
        t->Measurement_Condition = t->Three_Conditions = 1;

    if (job->kind == kSpotKind) {
        t->Save_Spectral = ui.checkBoxSaveSpectralValues->isChecked() ? 1 : 0;
        t->Save_Lab = ui.checkBoxSaveLabValues->isChecked() ? 1 : 0;
        t->Save_XYZ = ui.checkBoxSaveXYZValues->isChecked() ? 1 : 0;
        t->Save_Density = ui.checkBoxSaveDensity->isChecked() ? 1 : 0;
        t->Save_CxF = ui.checkBoxSaveCxF->isChecked() ? 1 : 0;
        // Brings the record's display bits in line with the boxes, and checks Lab when none is
        // checked.
        MakeDisplayValues();
        job->setValue(QStringLiteral("deltaE"), ui.comboBoxCDF->currentText());
        // Typed in the desktop's number format, stored in the C form the job file holds.
        const QString typed = ui.lineEditDETolerance->text();
        const std::optional<double> tolerance = typedNumber(typed);
        if (!tolerance)
            return refuse(notANumberText(typed));
        if (*tolerance < 0.0 || *tolerance >= 100.0)
            return refuse(tr("The delta E tolerance must lie between 0 and 99.99."));
        job->setValue(QStringLiteral("deltaETolerance"), QString::number(*tolerance, 'f', 2));
        GJobsManager* manager = wizard->getJobsManager();
        // The library belongs to jobs mirrored from a nox unit; in other cases the job keeps the
        // value it has. Choosing <None> removes the value instead of storing an empty one.
        if (isNoxModelOrType(i) && manager && manager->isNoxMirror()) {
            if (ui.comboBoxSpotcolorLibraries->currentIndex() > 0)
                job->setValue(QStringLiteral("ColorLibraryFile"),
                              QStringLiteral("ColorLibrary/") + ui.comboBoxSpotcolorLibraries->currentText() + QStringLiteral(".txt"));
            else
                job->removeValue(QStringLiteral("ColorLibraryFile"));
        }
    }

    QString lightBoxMessage;
    storeLightBoxSettings(t, lightBoxMessage);
    // The message alone decides here, the return value being the same news; a refusal takes
    // precedence over the patch-size warning.
    if (!lightBoxMessage.isEmpty())
        return refuse(lightBoxMessage);
    // Not blocking: leaveStep() offers to go on, and by now everything but the aperture is in the
    // record.
    if (!patchWarning.isEmpty()) {
        message = patchWarning;
        blocking = false;
        accepted = false;
    }
}

// Stores the workflow flag and both spectrum paths, and tries each file by loading it. The first
// problem ends the loop with a message, light source before substrate.
bool GStepMeasurementSettings::storeLightBoxSettings(ZudiruvTarget* t, QString& message)
{
    if (!transmissionWorkflowEnabled || !ui.checkBoxUseLightBox->isChecked()) {
        t->Transmission_Workflow = 0;
        return true;
    }
    t->Transmission_Workflow = 1;
    // QT_TR_NOOP only marks the texts for translation, as a constant table cannot be translated
    // when it is built; tr() does it at the point of use.
    const struct {
        SpectrumFile file;
        const char* missing;
        const char* tooLong;
        const char* unreadable;
    } spectra[] = {
        {lightSource(), QT_TR_NOOP("A light source is required for the transmission workflow.\nPlease select a lightsource."),
         QT_TR_NOOP("The path of the light source file is too long.\nPlease select a different file."),
         QT_TR_NOOP("Light source spectral data can not be loaded from '%1'. Please select a different spectral data file.")},
        {substrate(), QT_TR_NOOP("A substrate zudiruv is required for the transmission workflow.\nPlease select a substrate zudiruv."),
         QT_TR_NOOP("The path of the substrate zudiruv file is too long.\nPlease select a different file."),
         QT_TR_NOOP("Substrate spectral data can not be loaded from '%1'. Please select a different spectral data file.")},
    };
    for (const auto& spectrum : spectra) {
        // The field is what counts, not the record: a failed pick leaves the path in the record
        // but clears the field, and so is reported here as a missing file.
        const QString path = spectrum.file.lineEdit->text();
        const QByteArray bytes = path.toUtf8();
        if (path.isEmpty()) {
            message = tr(spectrum.missing);
            return false;
        }
        if (bytes.size() >= kSpectrumPathBytes) {
            message = tr(spectrum.tooLong);
            return false;
        }
        // Written before the load, which reads the path from the record. The length was tested
        // above.
        Utils::WriteRecordText(t->*spectrum.file.field, path);
        if (!loadSpectrum(spectrum.file, t)) {
            message = tr(spectrum.unreadable).arg(path);
            // With the field empty, the next attempt to leave asks for a file instead of trying
            // the same one again.
            spectrum.file.lineEdit->clear();
            return false;
        }
    }
    return true;
}

// Takes the check state clicked() sends, which is not needed: the other overload reads all seven
// boxes.
void GStepMeasurementSettings::MakeDisplayValues(bool)
{
    MakeDisplayValues();
}

// Gathers the seven boxes into the record's bits, in the same order fillFromJob() uses. Lab and
// LCH checked are bits 0 and 3, which makes 9.
void GStepMeasurementSettings::MakeDisplayValues()
{
    ZudiruvTarget* t = record();
    if (!t)
        return;
    const QCheckBox* const display[] = {ui.checkBoxLab, ui.checkBoxXYZ, ui.checkBoxLuv, ui.checkBoxLCH,
                                        ui.checkBoxDensityRGB, ui.checkBoxVisualDensity, ui.checkBoxDensityCMYK};
    int bits = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (display[bit]->isChecked())
            bits |= 1 << bit;
    // At least one value has to be displayed, so unchecking the last box brings Lab back.
    // setChecked() emits no clicked(), so this does not call the slot again.
    if (bits == 0) {
        ui.checkBoxLab->setChecked(true);
        bits = 1;
    }
    t->Display_Values = bits;
}

// Takes over the settings the chart template names and marks them blue; for a setting it does not
// name, the record keeps its value and the mark is removed. Some widgets are set as well, but the
// full picture comes from the record when the page is entered.
void GStepMeasurementSettings::loadFromTemplate()
{
    const ChartTemplate* jobTemplate = wizard ? wizard->jobTemplate : nullptr;
    ZudiruvTarget* t = record();
    if (!jobTemplate || !t)
        return;
    Job* job = wizard->job;
    // Shared by the helpers below: has() fills it and integer() reads it, so a value must be used
    // before the next key is asked for.
    QString value;
    const auto has = [&](const char* key) { return jobTemplate->getValue(QString::fromLatin1(key), value); };
    // Text that is not a whole number leaves the target untouched, so the record keeps what it
    // had.
    const auto integer = [&](int* out) {
        bool ok = false;
        const int number = value.toInt(&ok, 10);
        if (ok && out)
            *out = number;
        return ok;
    };

    if (has("Measure_Mode")) {
        // Any other text counts as reflection.
        const bool transmission = value == QLatin1String("Transmission");
        job->measuringMode = transmission ? 0 : 1;
        markLabel(ui.labelTransmission, transmission);
        markLabel(ui.labelReflection, !transmission);
    } else {
        markLabel(ui.labelTransmission, false);
        markLabel(ui.labelReflection, false);
    }

    // A name of the device library's tables: the record takes its index, the combo box marks it.
    const auto byName = [&](const char* key, const char* const* names, int count, int ZudiruvTarget::*field,
                            QComboBox* box, QLabel* label, bool blueWithoutMatch) {
        // The mark of a former template goes first, whether or not this one names the key.
        markComboBoxItem(box, QString(), false);
        if (!has(key)) {
            markLabel(label, false);
            return;
        }
        // The name has to match the table exactly, case included. Its place in the table becomes
        // the stored index, the same number the combo box uses.
        const QByteArray text = value.toLatin1();
        for (int index = 0; index < count; ++index) {
            if (text == names[index]) {
                t->*field = index;
                markComboBoxItem(box, QString::fromLatin1(names[index]), true);
                markLabel(label, true);
                return;
            }
        }
        // Named but unknown: the record keeps its index, and only the density label still turns
        // blue.
        markLabel(label, blueWithoutMatch);
    };
    byName("Observer", s_pObserver, 2, &ZudiruvTarget::Observer, ui.comboBoxObserver, ui.labelObserver, false);
    byName("Density", s_pDensityName, 5, &ZudiruvTarget::Density, ui.comboBoxDensity, ui.labelDensity, true);

    if (has("CalibrationFrequency")) {
        int number = 0;
        // A whole number is taken as it is, and a fraction is cut: "1.5" stores 1. Anything but 0
        // counts as high speed.
        if (integer(&number))
            t->Calibration_Frequency = number;
        else if (double real = 0; parsesAsNumber(value, &real))
            t->Calibration_Frequency = number = static_cast<int>(real);
        markLabel(ui.labelHighSpeed, number != 0);
        markLabel(ui.labelHighAccuracy, number == 0);
    } else {
        markLabel(ui.labelHighSpeed, false);
        markLabel(ui.labelHighAccuracy, false);
    }

    byName("Illuminant", s_pIlluminant, 5, &ZudiruvTarget::Illuminant, ui.comboBoxIlluminant, ui.labelIlluminant, false);

    if (has("Fast_Measuring_Mode")) {
        int number = 0;
        if (integer(&number))
            t->Fast_Measuring_Mode = number;
        // 0 and unknown numbers count as up and down, as in fillFromJob().
        markLabel(ui.labelModeContactless, number == 2);
        markLabel(ui.labelModeFast, number == 1);
        markLabel(ui.labelModeUpDown, number != 1 && number != 2);
    } else {
        for (QLabel* label : {ui.labelModeContactless, ui.labelModeFast, ui.labelModeUpDown})
            markLabel(label, false);
    }

    for (QLabel* label : {ui.lblApertureAutomatic, ui.lblApertureManual, ui.lblAperture2, ui.lblAperture6, ui.lblAperture8})
        markLabel(label, false);
    if (has("Measuring_Aperture")) {
        // Written straight into the record, and the switch then goes by the record: a text that is
        // no whole number leaves the former aperture there, and that one is marked.
        integer(&t->Measuring_Aperture);
        switch (t->Measuring_Aperture) {
        case 0: markLabel(ui.lblApertureAutomatic, true); break;
        case -1: markLabel(ui.lblApertureManual, true); break;
        case 2: markLabel(ui.lblAperture2, true); break;
        case 6: markLabel(ui.lblAperture6, true); break;
        case 8: markLabel(ui.lblAperture8, true); break;
        default: break;
        }
    }

    // The slope factor lives in the library's shared data, not in the job's record. A template
    // without one therefore has to put it back to 1.0, or the factor of an earlier template would
    // go on working.
    ZudiruvData* patch = Zudiruv_Get_s_ZudiruvData();
    if (!has("Slope_Factor"))
        patch->Slope_Factor = 1.0;
    else if (double slope = 0.0; parsesAsNumber(value, &slope))
        patch->Slope_Factor = slope;

    bool positioningSet = false;
    const struct {
        const char* key;
        int ZudiruvTarget::*field;
    } positioning[] = {{"Use_AutoRecognition", &ZudiruvTarget::Use_AutoRecognition},
                       {"AutoPosition", &ZudiruvTarget::Use_AutoPositioning},
                       {"Use_AutoPositioning_Lines", &ZudiruvTarget::Use_AutoPositioning_Lines},
                       {"AutoposLinesInverted", &ZudiruvTarget::AutoposLinesInverted}};
    // The first three keys decide which positioning button is chosen. The fourth is stored as well
    // but says nothing about the choice, so it alone does not trigger a new one.
    for (int k = 0; k < 4; ++k)
        if (has(positioning[k].key) && integer(&(t->*positioning[k].field)) && k < 3)
            positioningSet = true;
    if (positioningSet) {
        for (QLabel* label : {ui.labelTargetRecognition, ui.labelAutopositioningWithLines, ui.labelAutopositioningNoLines,
                              ui.labelManualPositioning})
            markLabel(label, false);
        const auto choose = [this](QAbstractButton* button, QLabel* label) {
            button->setChecked(true);
            markLabel(label, true);
        };
        // The same precedence as in fillFromJob(), recognition before autopositioning. It goes by
        // the record, so a template that names one key is combined with what the record already
        // holds.
        if (t->Use_AutoRecognition >= 1)
            choose(ui.radioBtnTargetRecognition, ui.labelTargetRecognition);
        else if (t->Use_AutoPositioning == 1 && t->Use_AutoPositioning_Lines == 1)
            choose(ui.radioBtnAutopositioningWithLines, ui.labelAutopositioningWithLines);
        else if (t->Use_AutoPositioning == 1)
            choose(ui.radioBtnAutopositioningNoLines, ui.labelAutopositioningNoLines);
        else
            choose(ui.radioBtnManualPositioning, ui.labelManualPositioning);
    }

    QLabel* const conditionLabels[] = {ui.labelConditionM0, ui.labelConditionM1, ui.labelConditionM2, ui.labelConditionM3,
                                       ui.labelMultiMeasurementCondition};
    QAbstractButton* const conditionButtons[] = {ui.pushButtonConditionM0, ui.pushButtonConditionM1, ui.pushButtonConditionM2,
                                                 ui.pushButtonConditionM3, ui.pushButtonMultiMeasurementCondition};
    if (has("Measurement_Condition")) {
        // The place in the list is the condition's number, and the last entry stands for all
        // three. The text must match exactly: "M0,M1,M2" is written without the blanks the page's
        // label shows.
        static const char* const names[] = {"M0", "M1", "M2", "M3", "M0,M1,M2"};
        for (int c = 0; c < 5; ++c) {
            if (value != QLatin1String(names[c]))
                continue;
            // The last entry stores 1 in both fields, the same pair storeSettings() writes for the
            // multi-condition button.
            t->Measurement_Condition = c < 4 ? c : 1;
            t->Three_Conditions = c < 4 ? 0 : 1;
            for (int other = 0; other < 5; ++other)
                markLabel(conditionLabels[other], other == c);
            conditionButtons[c]->setChecked(true);
            break;
        }
    } else {
        for (QLabel* label : conditionLabels)
            markLabel(label, false);
    }

    if (has("Transmission_Workflow")) {
        int number = 0;
        if (integer(&number)) {
            // Only 0 and 1 move the check box, while the record takes any whole number.
            if (number == 0 || number == 1)
                ui.checkBoxUseLightBox->setChecked(number == 1);
            markLabel(ui.checkBoxUseLightBox, true);
            t->Transmission_Workflow = number;
        }
    }

    for (const auto& [key, file, label] : {std::tuple{"Light_Box_Illumination", lightSource(), ui.labelLightSource},
                                           std::tuple{"Substrate_Zudiruv", substrate(), ui.labelSubstrate}}) {
        if (!has(key))
            continue;
        // Only the path is taken over here. The file is read when the page is entered with the
        // workflow on, or at the latest by storeLightBoxSettings() on leaving.
        file.lineEdit->setText(value);
        markLabel(file.lineEdit, true);
        markLabel(label, true);
        Utils::WriteRecordText(t->*file.field, value);
    }
}

// Copies a chosen library into the jobs' library folder, selects it and, with a unit connected,
// sends the copy on to it. Nothing happens when the user cancels or there is no folder to copy to.
void GStepMeasurementSettings::LoadSpotcolorLibraryClicked()
{
    const QString chosen = PromptService::getOpenFileName(
        {nullptr, tr("Load spotcolor library..."), Utils::GetDataFolder(), tr("Spotcolor library files (*.txt)")});
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    const QString folder = manager ? manager->colorLibraryFolder(false) : QString();
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    // Strips the last extension only: "Coated.v2.txt" keeps the name "Coated.v2". The copy always
    // ends in ".txt", as the value stored in a job does.
    const QString name = QFileInfo(chosen).completeBaseName();
    const QString fileName = name + QStringLiteral(".txt");
    DeviceFileList entry{};
    entry.direction = 1;
    // All three texts must fit the transfer entry before anything is copied, so that no library
    // lands in the folder which could not be sent on.
    const bool fits = Utils::WriteRecordText(entry.localFolder, folder)
                      && Utils::WriteRecordText(entry.deviceFolder, QString::fromLatin1(kUnitColorLibraryFolder))
                      && Utils::WriteRecordText(entry.fileName, fileName);
    // QFile::copy() does not overwrite: a library of the same name already in the folder ends here
    // with the warning, and the existing file stays.
    if (!fits || !QFile::copy(chosen, folder + QLatin1Char('/') + fileName)) {
        PromptService::warning(this, tr("Spotcolor Libraries"), tr("WARNING: A problem occured while loading the files!"));
        return;
    }
    // Added at the end, out of name order. storeSettings() goes by the item's text, and the next
    // filling of the list sorts it in.
    ui.comboBoxSpotcolorLibraries->addItem(name);
    ui.comboBoxSpotcolorLibraries->setCurrentIndex(ui.comboBoxSpotcolorLibraries->count() - 1);
    GZudiruvNoxFS* unit = GZudiruvNoxFS::instance();
    // Without a unit the library stays a local copy that jobs can already name.
    if (!unit->unitConnected())
        return;
    // The list is made and released here, and the entry in it is local, so sendFiles() has to be
    // done with both when it returns.
    DeviceFileList* files = list_create_new();
    list_push_back(files, &entry);
    unit->sendFiles(files);
    list_free(files);
}
