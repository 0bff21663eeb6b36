/*
 * Lets the user point the instrument's head at three corners of the sheet and turns them into the
 * four corners the measurement uses. On entry the corners come from the job's stored position or
 * from defaults, and the controls and the head are set to them. A change in a spin box, bar or key
 * runs through valueChanged, which updates the corner arrays, mirrors the paired control and moves
 * the head. The ready flag holds this path back while the code itself fills the controls. Leaving
 * completes the fourth corner, checks it against the table, stores the result and parks the head.
 */
#include "chart/positioning/GStepManualPositioning.h"

#include "chart/definition/ChartPageText.h"

#include "chart/measuring/MeasureTargetLink.h"
#include "foundation/InstrumentUse.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/VersionTexts.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"

#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>

#include <exception>
#include <utility>

namespace {

const char* const PictureFolder = ":/ChartsWizard/Images/";

// Per mode (markers, corners, patch centres): the texts and pictures of the corner groups.
struct ModeTexts {
    // The strings are untranslated source texts, turned into the user's language by translated()
    // when the page is entered. The third corner has two sets because it can be either of the two
    // remaining corners.
    const char* firstTitle;
    const char* firstPicture;
    const char* secondTitle;
    const char* secondPicture;
    const char* thirdTitleLowerRight;
    const char* thirdPictureLowerRight;
    const char* thirdTitleLowerLeft;
    const char* thirdPictureLowerLeft;
    const char* lowerCornerCheck;
};

// Only marks the text for the translation tools and leaves the string as it is. The context name
// must match the one in translated(), or the lookup finds nothing and the source text is shown.
#define TR(text) QT_TRANSLATE_NOOP("GStepManualPositioning", text)
// The QMX layout shows the chart upright (patch A1 at the upper left corner), the table layout
// turned (A1 at the lower left corner, row A up the left edge); each picture marks its corner.
const ModeTexts QmxLayoutTexts[3] = {
    {TR("Upper left positioning marker"), "Manual_Pos_upperLeft_1.png", TR("Upper right positioning marker"),
        "Manual_Pos_upperRight_1.png", TR("Lower right positioning marker"), "Manual_Pos_lowerRight_1.png",
        TR("Lower left positioning marker"), "Manual_Pos_lowerLeft_1.png", TR("Use lower left positioning marker")},
    {TR("Upper left corner"), "Manual_Pos_upperLeft_2.png", TR("Upper right corner"), "Manual_Pos_upperRight_2.png",
        TR("Lower right corner"), "Manual_Pos_lowerRight_2.png", TR("Lower left corner"), "Manual_Pos_lowerLeft_2.png",
        TR("Use lower left corner")},
    {TR("Upper left patch center"), "Manual_Pos_upperLeft_patchcenter.png", TR("Upper right patch center"),
        "Manual_Pos_upperRight_patchcenter.png", TR("Lower right patch center"), "Manual_Pos_lowerRight_patchcenter.png",
        TR("Lower left patch center"), "Manual_Pos_lowerLeft_patchcenter.png", TR("Use lower left patch center")},
};
// Members follow the order of the corners, not their place on the sheet. In this turned layout the
// second corner is the lower left one, and the members named LowerLeft hold the texts for the
// upper right.
const ModeTexts TableLayoutTexts[3] = {
    {TR("Upper left positioning marker"), "Manual_Pos_turned_upperLeft_1.png", TR("Lower left positioning marker"),
        "Manual_Pos_turned_lowerLeft_1.png", TR("Lower right positioning marker"), "Manual_Pos_turned_lowerRight_1.png",
        TR("Upper right positioning marker"), "Manual_Pos_turned_upperRight_1.png",
        TR("Use upper right positioning marker")},
    {TR("Upper left corner"), "Manual_Pos_turned_upperLeft_2.png", TR("Lower left corner"),
        "Manual_Pos_turned_lowerLeft_2.png", TR("Lower right corner"), "Manual_Pos_turned_lowerRight_2.png",
        TR("Upper right corner"), "Manual_Pos_turned_upperRight_2.png", TR("Use upper right corner")},
    {TR("Upper left patch center"), "Manual_Pos_turned_upperLeft_patchcenter.png", TR("Lower left patch center"),
        "Manual_Pos_turned_lowerLeft_patchcenter.png", TR("Lower right patch center"),
        "Manual_Pos_turned_lowerRight_patchcenter.png", TR("Upper right patch center"),
        "Manual_Pos_turned_upperRight_patchcenter.png", TR("Use upper right patch center")},
};
#undef TR

// Head position of the "corners" mode on marker tables: the offsets the table adds.
constexpr double HeaderFactor = 6.46;
// Converts the target's size into table units, with one factor for each direction: a size of 200
// becomes 1292 with this factor.
constexpr double TargetWidthFactor = 6.46;
constexpr double TargetHeightFactor = 7.96;
constexpr double BorderFactor = 7.96;
constexpr double Mode105Shift = 452.2;
// Counts position units in processKey, but multiplies the bar's single step in sliderYAction.
constexpr int ArrowStep = 2;
constexpr int ParkOffsetX = 200;
constexpr int ParkY = 200;

QString translated(const char* text)
{
    return QCoreApplication::translate("GStepManualPositioning", text);
}

// Gives Pos0, Pos1 or Pos2, one key for each positioning mode. runOneClick spells the same names
// out, so both places must change together.
QString positionKey(int mode)
{
    return QStringLiteral("Pos%1").arg(mode);
}

} // namespace

QString GStepManualPositioning::pageTitle()
{
    return tr("Manual Positioning");
}

GStepManualPositioning::GStepManualPositioning(GBaseWizard* wizard)
    : GBaseStep(pageTitle(), wizard)
{
    ui.setupUi(this);
    ui.pushBtnPreviousCorner->hide();
    // The button ids do triple duty: they index the text arrays, name the job's position keys and
    // equal the Pos_Number values 0 to 2. They must not be renumbered on their own.
    modeGroup.setExclusive(true);
    modeGroup.addButton(ui.radioBtnPosMarkers, 0);
    modeGroup.addButton(ui.radioBtnPosCorners, 1);
    modeGroup.addButton(ui.radioBtnPosCenters, 2);
    connect(ui.cbLowerCorner, &QCheckBox::stateChanged, this, &GStepManualPositioning::insertTargetLowerChanged);
    connect(&modeGroup, &QButtonGroup::idToggled, this, &GStepManualPositioning::positioningModeChanged);
    connect(ui.checkBoxContactless, &QCheckBox::stateChanged, this, &GStepManualPositioning::contactlessModeChanged);
    // The spin boxes report only finished edits, so the head does not move after each typed digit,
    // and a setValue from code stays silent. The bars do signal on setValue, which is why
    // valueChanged needs the ready flag.
    connect(ui.spinBoxXUpperLeft, &QSpinBox::editingFinished, this, &GStepManualPositioning::upperLeftSpinBoxXChanged);
    connect(ui.spinBoxYUpperLeft, &QSpinBox::editingFinished, this, &GStepManualPositioning::upperLeftSpinBoxYChanged);
    connect(ui.sliderXUpperLeft, &QScrollBar::valueChanged, this, &GStepManualPositioning::upperLeftSliderXChanged);
    connect(ui.sliderYUpperLeft, &QScrollBar::valueChanged, this, &GStepManualPositioning::upperLeftSliderYChanged);
    connect(ui.sliderYUpperLeft, &QScrollBar::actionTriggered, this, &GStepManualPositioning::upperLeftSliderYAction);
    connect(ui.spinBoxXUpperRight, &QSpinBox::editingFinished, this, &GStepManualPositioning::upperRightSpinBoxXChanged);
    connect(ui.spinBoxYUpperRight, &QSpinBox::editingFinished, this, &GStepManualPositioning::upperRightSpinBoxYChanged);
    connect(ui.sliderXUpperRight, &QScrollBar::valueChanged, this, &GStepManualPositioning::upperRightSliderXChanged);
    connect(ui.sliderYUpperRight, &QScrollBar::valueChanged, this, &GStepManualPositioning::upperRightSliderYChanged);
    connect(ui.sliderYUpperRight, &QScrollBar::actionTriggered, this, &GStepManualPositioning::upperRightSliderYAction);
    connect(ui.spinBoxXLower, &QSpinBox::editingFinished, this, &GStepManualPositioning::lowerSpinBoxXChanged);
    connect(ui.spinBoxYLower, &QSpinBox::editingFinished, this, &GStepManualPositioning::lowerSpinBoxYChanged);
    connect(ui.sliderXLower, &QScrollBar::valueChanged, this, &GStepManualPositioning::lowerSliderXChanged);
    connect(ui.sliderYLower, &QScrollBar::valueChanged, this, &GStepManualPositioning::lowerSliderYChanged);
    connect(ui.sliderYLower, &QScrollBar::actionTriggered, this, &GStepManualPositioning::lowerSliderYAction);
    connect(ui.pushBtnPreviousCorner, &QToolButton::clicked, this, &GStepManualPositioning::previousCornerBtnClicked);
    connect(ui.pushBtnNextCorner, &QToolButton::clicked, this, &GStepManualPositioning::nextCornerBtnClicked);
    // Without tracking a dragged bar reports its value on release, so the head makes one move
    // instead of following every intermediate position.
    for (QScrollBar* bar : {ui.sliderXUpperLeft, ui.sliderYUpperLeft, ui.sliderXUpperRight, ui.sliderYUpperRight,
             ui.sliderXLower, ui.sliderYLower})
        bar->setTracking(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.radioBtnPosMarkers, ui.radioBtnPosCorners, ui.radioBtnPosCenters,
             ui.checkBoxContactless})
        w->setFocusPolicy(Qt::NoFocus);
}

// Asked anew on each call, since the connection can change while the page is open. Without a
// wizard or host a default value is returned.
WizardInstrument GStepManualPositioning::instrument() const
{
    return wizard && wizard->host() ? wizard->host()->connectedInstrument() : WizardInstrument{};
}

bool GStepManualPositioning::instrumentConnected() const
{
    const WizardInstrument now = instrument();
    return now.connectionExists && now.connected;
}

// Collects the table's limits and offsets for the positioning rules. With withHead false, or
// without a connected instrument, headY keeps its initial value, so rules that need the head must
// ask for it.
PositioningTable GStepManualPositioning::table(bool withHead) const
{
    const WizardInstrument now = instrument();
    PositioningTable t;
    t.model = deviceModelText();
    t.connectedQmx = now.qmx;
    t.connectedPvq = now.pvq;
    t.maxX = Zudiruv_Get_s_nXYTableMaxX();
    t.maxY = Zudiruv_Get_s_nXYTableMaxY();
    t.homeX = Zudiruv_Get_s_nXYTableHomeX();
    t.offsetX = Zudiruv_Get_s_nXYTablePositionOffsetX();
    t.offsetY = Zudiruv_Get_s_nXYTablePositionOffsetY();
    // Asking the head is a command to the instrument: only for the rules that use it.
    if (withHead && instrumentConnected())
        t.headY = Zudiruv_get_ypos();
    return t;
}

GStepManualPositioning::CornerControls GStepManualPositioning::controls(Corner corner) const
{
    switch (corner) {
    case First:
        return {ui.groupUpperLeftCorner, ui.labelUpperLeftCorner, ui.sliderXUpperLeft, ui.sliderYUpperLeft,
            ui.spinBoxXUpperLeft, ui.spinBoxYUpperLeft};
    case Second:
        return {ui.groupUpperRightCorner, ui.labelUpperRightCorner, ui.sliderXUpperRight, ui.sliderYUpperRight,
            ui.spinBoxXUpperRight, ui.spinBoxYUpperRight};
    default:
        return {ui.groupLowerCorner, ui.labelLowerCorner, ui.sliderXLower, ui.sliderYLower, ui.spinBoxXLower,
            ui.spinBoxYLower};
    }
}

// Translates a corner of the page into the index used in cornerX, cornerY and the record's Corner
// arrays. The slots depend on the layout, so buildCornerTexts has to run first.
int GStepManualPositioning::slotOf(Corner corner) const
{
    return corner == First ? slotTL : corner == Second ? slotTR : thirdSlot();
}

// Sets the slot numbers as well as the texts, so it must run before anything indexes the corner
// arrays through a slot.
void GStepManualPositioning::buildCornerTexts(bool qmxLayout)
{
    const CornerSlots layout = cornerSlots(qmxLayout);
    slotTL = layout.tl;
    slotTR = layout.tr;
    slotLR = layout.lr;
    slotLL = layout.ll;
    const ModeTexts* texts = qmxLayout ? QmxLayoutTexts : TableLayoutTexts;
    // Which corner holds patch A1: the one the record's first column and first row meet at.
    ui.labelChartPlacement->setText(qmxLayout ? tr("Lay the chart face up with patch A1 in the upper left corner "
                                                   "and row A along the upper edge, as the picture shows.")
                                              : tr("Lay the chart face up, turned so that patch A1 lies in the lower "
                                                   "left corner and row A runs up the left edge, as the picture shows."));
    for (int m = 0; m < 3; ++m) {
        const ModeTexts& t = texts[m];
        firstTitle[m] = translated(t.firstTitle);
        firstPicture[m] = QLatin1String(PictureFolder) + QLatin1String(t.firstPicture);
        secondTitle[m] = translated(t.secondTitle);
        secondPicture[m] = QLatin1String(PictureFolder) + QLatin1String(t.secondPicture);
        thirdTitleLowerRight[m] = translated(t.thirdTitleLowerRight);
        thirdPictureLowerRight[m] = QLatin1String(PictureFolder) + QLatin1String(t.thirdPictureLowerRight);
        thirdTitleLowerLeft[m] = translated(t.thirdTitleLowerLeft);
        thirdPictureLowerLeft[m] = QLatin1String(PictureFolder) + QLatin1String(t.thirdPictureLowerLeft);
        lowerCornerCheckText[m] = translated(t.lowerCornerCheck);
    }
}

// The clamp keeps the index within the three text sets, even if the mode holds another number.
void GStepManualPositioning::showCornerTexts()
{
    const int m = std::clamp(mode, 0, 2);
    ui.groupUpperLeftCorner->setTitle(firstTitle[m]);
    ui.labelUpperLeftCorner->setPixmap(QPixmap(firstPicture[m]));
    ui.groupUpperRightCorner->setTitle(secondTitle[m]);
    ui.labelUpperRightCorner->setPixmap(QPixmap(secondPicture[m]));
    ui.cbLowerCorner->setText(lowerCornerCheckText[m]);
    ui.groupLowerCorner->setTitle(useLowerLeft ? thirdTitleLowerLeft[m] : thirdTitleLowerRight[m]);
    ui.labelLowerCorner->setPixmap(QPixmap(useLowerLeft ? thirdPictureLowerLeft[m] : thirdPictureLowerRight[m]));
}

// Marker tables offer the markers alone. Corners need another kind of table, and patch centres
// need a pvq as well.
void GStepManualPositioning::updateModeAvailability()
{
    const PositioningTable t = table();
    const bool pvq = instrument().pvq;
    ui.radioBtnPosMarkers->setEnabled(true);
    ui.radioBtnPosCorners->setEnabled(!t.markerTable());
    ui.radioBtnPosCenters->setEnabled(!t.markerTable() && pvq);
    ui.checkBoxContactless->hide();
}

void GStepManualPositioning::showOnly(Corner corner)
{
    ui.groupUpperLeftCorner->setVisible(corner == First);
    ui.groupUpperRightCorner->setVisible(corner == Second);
    ui.groupLowerCorner->setVisible(corner == Third);
}

// Asks for visibility relative to the page, so the answer is right even while the page itself is
// not on screen. Gives -1 when no group is shown.
int GStepManualPositioning::visibleCorner() const
{
    for (Corner c : {First, Second, Third})
        if (controls(c).group->isVisibleTo(this))
            return c;
    return -1;
}

// Loads the corners in a fixed order: layout and slots, the record's corners, the mode, then the
// stored position or defaults, and last the controls and the head. The later steps index by slot
// and read the mode, so they cannot move up.
void GStepManualPositioning::enterStep()
{
    // The position counts as missing from entry on; leaveStep sets the flag again once the corners
    // are accepted.
    setMeasureTargetPositioned(wizard, false);
    ui.cbLowerCorner->hide();
    target = wizard && wizard->job ? wizard->job->target : nullptr;
    const int apMode = target ? target->AutoPositioning_Mode : 0;
    // In these modes storePositions derives corners itself, so there is no next corner for the
    // user to visit.
    ui.pushBtnNextCorner->setVisible(apMode != 105 && apMode != 106 && apMode != 107);
    const PositioningTable t = table();
    buildCornerTexts(t.qmxAnyCase());
    // Stays false while the controls are filled; each bar change would otherwise run valueChanged
    // and move the head.
    ready = false;
    showOnly(First);
    // Without a record there is nothing to position. leaveStep finds the null target and refuses.
    if (!target) {
        ready = true;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        cornerX[i] = target->Corner_X[i];
        cornerY[i] = target->Corner_Y[i];
    }
    updateModeAvailability();
    mode = t.t100() ? 1 : t.markerTable() ? 0 : 1;

    QAbstractButton* button = ui.radioBtnPosMarkers;
    const int stored = target->Pos_Number;
    // The stored choice is selected even when the instrument cannot do it. The warning asks the
    // user to change it, and leaveStep refuses the unavailable choices it tests for.
    if (stored == 1) {
        if (t.markerTable())
            PromptService::warning(nullptr, tr("Tessora"),
                tr("Position on corners is not available for the connected instrument.\nPlease select another option and "
                   "reposition the target."));
        button = ui.radioBtnPosCorners;
    } else if (stored == 2) {
        if (!instrument().pvq)
            PromptService::warning(nullptr, tr("Tessora"),
                tr("Position on patch centers is not available for the connected instrument.\nPlease select another "
                   "option and reposition the target."));
        button = ui.radioBtnPosCenters;
    }
    const int keyMode = modeGroup.id(button);
    if (!button->isChecked())
        button->setChecked(true); // runs positioningModeChanged
    showCornerTexts();

    QString text;
    std::optional<std::array<int, 6>> fields;
    // The key follows the selected button, so a position stored under another mode is not picked
    // up. An unreadable text is logged and treated like a missing one.
    if (wizard->job->getValue(positionKey(keyMode), text)) {
        fields = parsePositionText(text);
        if (!fields)
            writeErrorLog(QStringLiteral("Manual positioning: stored position unreadable, defaults used: ") + text);
    }
    if (fields) {
        const auto& f = *fields;
        // The six numbers are three x, y pairs in the order storePositions writes them. These
        // modes get their offsets taken off here: with offsetY 300 each of the first two Y values
        // loses 100. setupUpperLeftCorner therefore skips them.
        if (apMode == 106 || apMode == 107) {
            cornerX[1] = f[0];
            cornerY[1] = f[1] - t.offsetY / 3;
            cornerX[0] = f[2] - static_cast<int>(target->Target_Border_Size_X * BorderFactor);
            cornerY[0] = f[3] - t.offsetY / 3;
            cornerX[2] = f[4];
            cornerY[2] = f[5];
        } else {
            cornerX[slotTL] = f[0];
            cornerY[slotTL] = f[1];
            cornerX[slotTR] = f[2];
            cornerY[slotTR] = f[3];
            cornerX[thirdSlot()] = f[4];
            cornerY[thirdSlot()] = f[5];
        }
    } else {
        setDefaultCorners();
    }
    setupUpperLeftCorner();
    setupUpperRightCorner();
    setupLowerCorner(fields.has_value());
    // The offsets taken off during setup can push a corner below the table: Y 40 less 100 gives
    // -60, which becomes 0. This has to follow the setup calls.
    for (int i = 0; i < 4; ++i) {
        cornerX[i] = std::max(0, cornerX[i]);
        cornerY[i] = std::max(0, cornerY[i]);
    }
    showOnly(First);
    ready = true;
    moveToUpperLeftCorner();
    {
        // Blocked because the change would run contactlessModeChanged through its signal, and the
        // explicit call below does that already. The call is needed in its own right, since an
        // unchanged check box sends no signal.
        const QSignalBlocker blocker(ui.checkBoxContactless);
        ui.checkBoxContactless->setChecked(instrument().newReferenceWhiteSwitch);
    }
    contactlessModeChanged(ui.checkBoxContactless->isChecked() ? 1 : 0);
}

// A corner at exactly 0, 0 counts as not set; one with a single zero coordinate is kept. The first
// corner must be settled before the second, which is placed from it and the target's size.
void GStepManualPositioning::setDefaultCorners()
{
    const PositioningTable t = table(true);
    if (cornerX[slotTL] == 0 && cornerY[slotTL] == 0) {
        const QPoint first = defaultFirstCorner(t);
        cornerX[slotTL] = first.x();
        cornerY[slotTL] = first.y();
    }
    if (cornerX[slotTR] == 0 && cornerY[slotTR] == 0) {
        const QPoint second = defaultSecondCorner(t, {cornerX[slotTL], cornerY[slotTL]}, target->Target_Size_X, target->Target_Size_Y);
        cornerX[slotTR] = second.x();
        cornerY[slotTR] = second.y();
    }
}

void GStepManualPositioning::applyRanges(Corner corner)
{
    PositioningTable t = table();
    // Only the remaining tables need the head's position for their maxima, so the others are
    // spared the extra command to the instrument.
    if (!t.t100() && !t.t50() && !t.qmx())
        t = table(true);
    const QPoint maxima = controlMaxima(t, target ? target->Target_Size_X : 0.0);
    const CornerControls c = controls(corner);
    // Narrowing a range also pulls the present value inside it and can make the bar signal. The
    // callers run while ready is false, so no move follows.
    c.barX->setRange(0, maxima.x());
    c.spinX->setRange(0, maxima.x());
    c.barY->setRange(0, maxima.y());
    c.spinY->setRange(0, maxima.y());
}

// Sets all four controls of a corner to the clamped point. The Y bar runs the other way: with a
// maximum of 4000, Y 1000 puts it at 3000. The ranges must already be set, because the maximum is
// part of that value.
void GStepManualPositioning::showCorner(Corner corner, int x, int y)
{
    const QPoint p = clampToTable(table(), {x, y});
    const CornerControls c = controls(corner);
    c.spinX->setValue(p.x());
    c.spinY->setValue(p.y());
    c.barX->setValue(p.x());
    c.barY->setValue(c.barY->maximum() - p.y());
}

void GStepManualPositioning::setupUpperLeftCorner()
{
    const PositioningTable t = table();
    int x = cornerX[slotTL];
    const int y = cornerY[slotTL];
    // Replaces only the value shown for an unset corner; the array itself is not changed here.
    if (x == 0 && y == 0 && t.pivraTable())
        x = 130;
    applyRanges(First);
    const int apMode = target->AutoPositioning_Mode;
    // Must run before the second and third corners are shown, since they display the reduced
    // values. With offsetY 300, TR and LR lose 300 and TL and LL lose 100, the same amounts
    // storePositions adds to Y.
    if (t.pivraTable() && !t.t100() && !t.t50() && !t.qmx() && apMode != 106 && apMode != 107) {
        // Leaving adds these offsets; the controls show the positions without them.
        cornerY[slotTR] -= t.offsetY;
        cornerY[slotLR] -= t.offsetY;
        cornerY[slotTL] -= t.offsetY / 3;
        cornerY[slotLL] -= t.offsetY / 3;
    }
    showCorner(First, x, y);
}

void GStepManualPositioning::setupUpperRightCorner()
{
    applyRanges(Second);
    showCorner(Second, cornerX[slotTR], cornerY[slotTR]);
}

// Without a stored position the third corner is worked out from its neighbour, the first or the
// second corner depending on the side in use, and the unused lower corner is cleared. leaveStep
// fills that one in later. The neighbour must be settled beforehand.
void GStepManualPositioning::setupLowerCorner(bool stored)
{
    const PositioningTable t = table();
    if (!stored) {
        const int neighbour = useLowerLeft ? slotTL : slotTR;
        const int other = useLowerLeft ? slotLR : slotLL;
        cornerX[other] = 0;
        cornerY[other] = 0;
        const QPoint third = clampToTable(t, defaultThirdCorner(t, {cornerX[neighbour], cornerY[neighbour]},
                                                 target->Target_Size_X, target->Target_Size_Y));
        cornerX[thirdSlot()] = third.x();
        cornerY[thirdSlot()] = third.y();
    }
    applyRanges(Third);
    const int shown = stored ? slotLR : thirdSlot();
    showCorner(Third, cornerX[shown], cornerY[shown]);
}

// The one path by which corner changes reach the head. Does nothing without a connected
// instrument, and drops a request that arrives while another step is busy instead of queueing it.
// The target point is clamped to the table before the move.
void GStepManualPositioning::moveHead(int x, int y)
{
    if (!instrumentConnected() || !wizard || wizard->stepBusy)
        return;
    wizard->stepBusy = true;
    InstrumentUse use;
    const PositioningTable t = table();
    const QPoint p = clampToTable(t, {x, y});
    // With X at 120 and home at 500 the two relative moves are -120 and 500, which ends at 500.
    if (t.t40()) {
        // The T40 head only returns to its home X, whatever was asked.
        Zudiruv_SendCommand(QStringLiteral("GL=PR%1,0\r").arg(-Zudiruv_get_xpos()).toLatin1().constData());
        Zudiruv_SendCommand(QStringLiteral("GL=PR%1,0\r").arg(Zudiruv_Get_s_nXYTableHomeX()).toLatin1().constData());
    } else {
        Zudiruv_moveabsxy(p.x(), p.y());
    }
    wizard->stepBusy = false;
}

// The first corner needs its own method because the table kinds differ: QMX goes straight to the
// corner, T100 and the marker tables are sent P3 first, and the marker tables may add offsets. The
// point is worked out in p, and the controls then show where the head was sent.
void GStepManualPositioning::moveToUpperLeftCorner()
{
    if (!instrumentConnected() || !target)
        return;
    const PositioningTable t = table();
    QPoint p(cornerX[slotTL], cornerY[slotTL]);
    if (t.qmx()) {
        // the first corner as set
    } else if (t.t100()) {
        Zudiruv_SendCommand("P3\r");
        // An unset first corner on a T100 fills all four corners from the default rectangle,
        // replacing whatever the other three held.
        if (p.isNull()) {
            const PageCorners r = t100DefaultRectangle(t, target->Target_Size_X, target->Target_Size_Y);
            for (const auto& [slot, corner] : {std::pair{slotTL, r.first}, std::pair{slotTR, r.second},
                     std::pair{slotLR, r.lowerRight}, std::pair{slotLL, r.lowerLeft}}) {
                cornerX[slot] = corner.x();
                cornerY[slot] = corner.y();
            }
            // The other groups show the rectangle too, so that visiting them keeps it; showing moves
            // no head.
            const bool wasReady = std::exchange(ready, false);
            showCorner(Second, cornerX[slotTR], cornerY[slotTR]);
            showCorner(Third, cornerX[thirdSlot()], cornerY[thirdSlot()]);
            ready = wasReady;
            p = {cornerX[slotTL], cornerY[slotTL]};
        }
    } else if (t.markerTable()) {
        Zudiruv_SendCommand("P3\r");
        if (mode == 1) {
            // From the first page on in mode 2 the head's present place is taken as the corner.
            // Otherwise the table's offsets are added to p only, so the stored corner does not
            // grow with each call.
            if (target->Current_Page >= 1 && target->AutoPositioning_Mode == 2)
                p = {Zudiruv_get_xpos(), Zudiruv_get_ypos()};
            else
                p += QPoint(t.offsetX, t.offsetY);
        }
    }
    moveHead(p.x(), p.y());
    showCorner(First, p.x(), p.y());
}

// Reads the values back from the spin boxes, which hold the point after clamping, so the array and
// the head agree with what the user sees.
void GStepManualPositioning::moveToUpperRightCorner()
{
    cornerX[slotTR] = ui.spinBoxXUpperRight->value();
    cornerY[slotTR] = ui.spinBoxYUpperRight->value();
    moveHead(cornerX[slotTR], cornerY[slotTR]);
}

// Sends the head to the corner on show, after a change of group or when contactless mode ends. The
// first two corners are read back from their controls; the third is taken from the arrays.
void GStepManualPositioning::followVisibleCorner()
{
    switch (visibleCorner()) {
    case First:
        cornerX[slotTL] = ui.spinBoxXUpperLeft->value();
        cornerY[slotTL] = ui.spinBoxYUpperLeft->value();
        moveToUpperLeftCorner();
        break;
    case Second:
        moveToUpperRightCorner();
        break;
    case Third:
        moveHead(cornerX[thirdSlot()], cornerY[thirdSlot()]);
        break;
    default:
        break;
    }
}

// Takes the new value from the control that changed, copies it to its partner and moves the head.
// Setting the partner bar signals again, and the cleared ready flag makes that second call return
// at once. It stays cleared through the move, because moveToUpperLeftCorner sets the controls too.
void GStepManualPositioning::valueChanged(Corner corner, Source source)
{
    if (!ready)
        return;
    ready = false;
    const CornerControls c = controls(corner);
    const int slot = slotOf(corner);
    switch (source) {
    case SpinX:
        cornerX[slot] = c.spinX->value();
        c.barX->setValue(cornerX[slot]);
        break;
    case SpinY:
        cornerY[slot] = c.spinY->value();
        c.barY->setValue(c.barY->maximum() - cornerY[slot]);
        break;
    case BarX:
        cornerX[slot] = c.barX->value();
        c.spinX->setValue(cornerX[slot]);
        break;
    case BarY:
        // The bar's direction is turned back here: maximum 4000 and bar 3000 give Y 1000. The
        // SpinY case does the reverse.
        cornerY[slot] = c.barY->maximum() - c.barY->value();
        c.spinY->setValue(cornerY[slot]);
        break;
    }
    // The first corner takes the longer way, since some tables need a command or offsets before
    // the move.
    if (corner == First)
        moveToUpperLeftCorner();
    else
        moveHead(cornerX[slot], cornerY[slot]);
    ready = true;
}

void GStepManualPositioning::sliderYAction(Corner corner, int action)
{
    // A single step moves twice as far, against the bar's direction: Y is shown inverted.
    QScrollBar* bar = controls(corner).barY;
    // Qt emits the action after moving the slider position but before taking it over as the value,
    // so setting the position here replaces Qt's own step. With value 1000 and single step 1, the
    // add action ends at 998, and Y grows by 2.
    if (action == QAbstractSlider::SliderSingleStepAdd)
        bar->setSliderPosition(bar->value() - ArrowStep * bar->singleStep());
    else if (action == QAbstractSlider::SliderSingleStepSub)
        bar->setSliderPosition(bar->value() + ArrowStep * bar->singleStep());
}

void GStepManualPositioning::upperLeftSpinBoxXChanged() { valueChanged(First, SpinX); }
void GStepManualPositioning::upperLeftSpinBoxYChanged() { valueChanged(First, SpinY); }
void GStepManualPositioning::upperLeftSliderXChanged(int) { valueChanged(First, BarX); }
void GStepManualPositioning::upperLeftSliderYChanged(int) { valueChanged(First, BarY); }
void GStepManualPositioning::upperLeftSliderYAction(int action) { sliderYAction(First, action); }
void GStepManualPositioning::upperRightSpinBoxXChanged() { valueChanged(Second, SpinX); }
void GStepManualPositioning::upperRightSpinBoxYChanged() { valueChanged(Second, SpinY); }
void GStepManualPositioning::upperRightSliderXChanged(int) { valueChanged(Second, BarX); }
void GStepManualPositioning::upperRightSliderYChanged(int) { valueChanged(Second, BarY); }
void GStepManualPositioning::upperRightSliderYAction(int action) { sliderYAction(Second, action); }
void GStepManualPositioning::lowerSpinBoxXChanged() { valueChanged(Third, SpinX); }
void GStepManualPositioning::lowerSpinBoxYChanged() { valueChanged(Third, SpinY); }
void GStepManualPositioning::lowerSliderXChanged(int) { valueChanged(Third, BarX); }
void GStepManualPositioning::lowerSliderYChanged(int) { valueChanged(Third, BarY); }
void GStepManualPositioning::lowerSliderYAction(int action) { sliderYAction(Third, action); }

void GStepManualPositioning::positioningModeChanged(int id, bool activated)
{
    // The group reports the button being released as well as the one being pressed; only the
    // pressed one sets the mode.
    if (!activated)
        return;
    mode = id;
    showCornerTexts();
}

// Changes which lower corner the third group stands for. The coordinates of the two lower slots
// are swapped, so the numbers already entered move along to the newly chosen corner.
void GStepManualPositioning::insertTargetLowerChanged(int checked)
{
    useLowerLeft = checked != 0;
    const int selected = modeGroup.checkedId();
    // With no button checked the group returns -1, which would index before the arrays; the first
    // set is used instead.
    const int m = selected < 0 ? 0 : selected;
    ui.groupLowerCorner->setTitle(useLowerLeft ? thirdTitleLowerLeft[m] : thirdTitleLowerRight[m]);
    ui.labelLowerCorner->setPixmap(QPixmap(useLowerLeft ? thirdPictureLowerLeft[m] : thirdPictureLowerRight[m]));
    std::swap(cornerX[slotLL], cornerX[slotLR]);
    std::swap(cornerY[slotLL], cornerY[slotLR]);
}

// Switches a connected pvq between contactless and normal measuring and leaves other instruments
// alone. Navigation and the page's controls are locked until the commands are through, so that no
// move or page change comes between them.
void GStepManualPositioning::contactlessModeChanged(int activated)
{
    const WizardInstrument now = instrument();
    if (!now.connectionExists || !now.connected || !now.pvq)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WizardHost* host = wizard->host();
    for (QAbstractButton* b : {host->nextButton(), host->previousButton(), host->homeButton()})
        b->setEnabled(false);
    ui.manualWidget->setEnabled(false);
    {
        InstrumentUse use;
        if (activated) {
            Zudiruv_SetParameter(179, 3600);
            // The head is lowered only if it is not recorded as down, with a different command in
            // each mode: D2 for contactless, D for normal. The record is updated together with the
            // command.
            if (!headLowered()) {
                Zudiruv_SendCommand("D2\r");
                setHeadLowered(true);
            }
            Zudiruv_SendCommand("GC5\r");
            Zudiruv_SendCommand("P3\r");
        } else {
            Zudiruv_SetParameter(179, -1);
            if (!headLowered()) {
                Zudiruv_SendCommand("D\r");
                setHeadLowered(true);
            }
            Zudiruv_SendCommand("GC4\r");
            Zudiruv_SendCommand("P3\r");
        }
    }
    // P3 has taken the head away from the corner, so normal mode sends it back to the one on show.
    // The InstrumentUse above has ended by now; moveHead opens its own.
    if (!activated)
        followVisibleCorner();
    for (QAbstractButton* b : {host->nextButton(), host->previousButton(), host->homeButton()})
        b->setEnabled(true);
    ui.manualWidget->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Goes round in a circle: first, second, third, first. The ready flag is held down during the
// move, so that controls set on the way do not start another one, and a click in that time is
// ignored.
void GStepManualPositioning::nextCornerBtnClicked()
{
    if (!ready)
        return;
    ready = false;
    const int now = visibleCorner();
    showOnly(now == Third ? First : now == First ? Second : Third);
    followVisibleCorner();
    ready = true;
}

// The same circle backwards: from the third to the second, from the second to the first, and from
// the first to the third.
void GStepManualPositioning::previousCornerBtnClicked()
{
    if (!ready)
        return;
    ready = false;
    const int now = visibleCorner();
    showOnly(now == Second ? First : now == Third ? Second : Third);
    followVisibleCorner();
    ready = true;
}

// Moves the visible corner by changing its bars; their signal then leads through valueChanged to
// the head. Keys are dropped while a move is running or no corner is shown.
void GStepManualPositioning::processKey(int key)
{
    if (!wizard || wizard->stepBusy || visibleCorner() < 0)
        return;
    const int dx = key == 4 ? ArrowStep : key == 3 ? -ArrowStep : 0;
    // Acts on the Y bar, which is inverted: key 2 raises the bar by 2 and so lowers Y by 2, and
    // key 1 does the opposite.
    const int dy = key == 2 ? ArrowStep : key == 1 ? -ArrowStep : 0;
    for (Corner corner : {First, Second, Third}) {
        const CornerControls c = controls(corner);
        if (!c.group->isVisibleTo(this))
            continue;
        if (dx)
            c.barX->setValue(c.barX->value() + dx);
        if (dy)
            c.barY->setValue(c.barY->value() + dy);
    }
}

// Turns the corners as set by the user into the record's corners and the job's stored text. It
// changes cornerX and cornerY in place, so a second call without a fresh enterStep would add the
// offsets twice.
void GStepManualPositioning::storePositions()
{
    const PositioningTable t = table();
    if (t.markerTable()) {
        cornerX[slotTR] += t.offsetX;
        cornerX[slotLR] += t.offsetX;
        cornerY[slotTR] += t.offsetY;
        cornerY[slotLR] += t.offsetY;
        cornerY[slotTL] += t.offsetY / 3;
        cornerY[slotLL] += t.offsetY / 3;
        // The first corner gets the full offset on top of the third added above: with offsetY 300
        // that is 400 in all. The second corner then lies at the same X; a first Y of 1000 and a
        // size of 200 give 1000 + 1292 - 452.2, cut to 1839.
        if (target->AutoPositioning_Mode == 105) {
            cornerY[slotTL] += t.offsetY;
            cornerX[slotTR] = cornerX[slotTL];
            cornerY[slotTR] = static_cast<int>(cornerY[slotTL] + target->Target_Size_X * TargetWidthFactor - Mode105Shift);
        }
    }
    if (target->AutoPositioning_Mode == 106 || target->AutoPositioning_Mode == 107) {
        // The corners follow from where the head stands and the target's size.
        const int xh = Zudiruv_get_xpos();
        const int yh = Zudiruv_get_ypos();
        // With the head at 500, 1000, offsetY 300, header 10 and a target of 200 by 100: b is 1300
        // - 64 = 1236, w is 1292 and h is 796. The corners become 500, 2528, then 500, 1236, then
        // 1296, 1236, then 1296, 2528.
        const int b = yh + t.offsetY - static_cast<int>(target->Target_Header_Size * HeaderFactor);
        const int w = static_cast<int>(target->Target_Size_X * TargetWidthFactor);
        const int h = static_cast<int>(target->Target_Size_Y * TargetHeightFactor);
        const int xs[4] = {xh, xh, xh + h, xh + h};
        const int ys[4] = {b + w, b, b, b + w};
        for (int i = 0; i < 4; ++i) {
            target->Corner_X[i] = xs[i];
            target->Corner_Y[i] = ys[i];
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            target->Corner_X[i] = cornerX[i];
            target->Corner_Y[i] = cornerY[i];
        }
    }
    target->Pos_Number = ui.radioBtnPosCorners->isChecked() ? 1 : ui.radioBtnPosCenters->isChecked() ? 2 : 0;
    const int third = thirdSlot();
    // Built from the record, so after the offsets were added, and in the pair order enterStep
    // reads: first, second, third corner.
    const QString text = positionText({target->Corner_X[slotTL], target->Corner_Y[slotTL], target->Corner_X[slotTR],
        target->Corner_Y[slotTR], target->Corner_X[third], target->Corner_Y[third]});
    // Keeps one position per job: the key of the chosen mode is written and the other two are
    // removed, so no outdated position remains under another mode.
    for (int m = 0; m < 3; ++m)
        if (m == target->Pos_Number)
            wizard->job->setValue(positionKey(m), text);
        else
            wizard->job->removeValue(positionKey(m));
}

// Checks the instrument and the chosen mode first, then completes and tests the corners, and only
// then stores them and parks the head. Each refusal sets accepted to false and returns before
// anything is stored.
void GStepManualPositioning::leaveStep()
{
    const WizardInstrument now = instrument();
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (now.pvq && host && !host->checkGvCommand()) {
        accepted = false;
        spectralUnitDetached();
        return;
    }
    if (ui.radioBtnPosCenters->isChecked() && !now.pvq) {
        PromptService::warning(nullptr, tr("Tessora"),
            tr("Position on patch centers is not available for the connected instrument.\nPlease select another option "
               "and reposition the target."));
        accepted = false;
        return;
    }
    // Tests the same choices enterStep warned about, this time to refuse them. It comes before the
    // reset, so a refused choice leaves the measurement data alone.
    if (ui.radioBtnPosCorners->isChecked() && now.pivra) {
        PromptService::warning(nullptr, tr("Tessora"),
            tr("Position on corners is not available for the connected instrument.\nPlease select another option and "
               "reposition the target."));
        accepted = false;
        return;
    }
    resetMeasureTarget(wizard);
    // The reset reads the job back from its file, which gives the job a new record.
    target = wizard->job ? wizard->job->target : nullptr;
    if (!ready || !target) {
        accepted = false;
        return;
    }
    setMeasureTargetPositioned(wizard, true);
    // The fourth point completes the parallelogram.
    if (useLowerLeft) {
        // With TL 100, 2000, TR 2000, 2000 and LL 150, 100, the missing LR becomes 2050, 100. A
        // slightly turned sheet is therefore followed, but not one whose sides are not parallel.
        cornerX[slotLR] = cornerX[slotTR] + cornerX[slotLL] - cornerX[slotTL];
        cornerY[slotLR] = cornerY[slotTR] + cornerY[slotLL] - cornerY[slotTL];
    } else {
        cornerX[slotLL] = cornerX[slotLR] + cornerX[slotTL] - cornerX[slotTR];
        cornerY[slotLL] = cornerY[slotLR] + cornerY[slotTL] - cornerY[slotTR];
    }
    // The completed corner may lie where the head cannot go: the measurement would read beside the
    // sheet and still report success.
    const PositioningTable travel = table();
    // Going back or leaving the wizard is not held up by bad corners, since no measurement
    // follows. Otherwise the positioned flag set above has to be withdrawn before the refusal.
    if (!wizard->lastMoveBackward && !wizard->isLeaving() && !cornersWithinTable(travel, cornerX, cornerY)) {
        setMeasureTargetPositioned(wizard, false);
        PromptService::warning(nullptr, chartsWizardTitle(),
            tr("The target's corners reach beyond the table's travel (x 0 to %1, y 0 to %2), where the instrument "
               "cannot measure.\nPlease check the corners and position the target again.")
                .arg(travel.maxX)
                .arg(travel.maxY));
        accepted = false;
        return;
    }
    try {
        storePositions();
    } catch (const std::exception&) {
        writeErrorLog(QStringLiteral("Error: StepInsertTarget UpdateStepData"));
    }
    // The measuring step has a record of its own; without this copy it would keep the corners it
    // had before.
    if (ZudiruvTarget* measuring = measureTargetRecord(wizard)) {
        measuring->Pos_Number = target->Pos_Number;
        for (int i = 0; i < 4; ++i) {
            measuring->Corner_X[i] = target->Corner_X[i];
            measuring->Corner_Y[i] = target->Corner_Y[i];
        }
    }
    if (!wizard->isLeaving() && instrumentConnected()) {
        InstrumentUse use;
        // Parks the head at a fixed distance from the far X end: a maximum of 6000 gives 5800,
        // 200.
        if (now.qmx || now.pvq)
            Zudiruv_moveabsxy(Zudiruv_Get_s_nXYTableMaxX() - ParkOffsetX, ParkY);
        // Ends contactless mode by giving parameter 179 the same -1 that contactlessModeChanged
        // uses to switch it off.
        if (now.newReferenceWhiteSwitch) {
            Zudiruv_SendCommand("P2\r");
            Zudiruv_SetParameter(179, -1);
            // The head goes up only for this kind of navigation; in the other cases it stays down
            // and the record stays unchanged.
            if (wizard->lastNavigation == 2) {
                Zudiruv_SendCommand("U\r");
                setHeadLowered(false);
            }
        }
    }
    accepted = true;
}

// Clears the busy flag because a move cut short by the lost connection may not do so, and moveHead
// and processKey would ignore the user from then on. Next needs an instrument; previous and home
// remain usable without one.
void GStepManualPositioning::instrumentConnectionChanged(bool connected)
{
    if (wizard)
        wizard->stepBusy = false;
    if (WizardHost* host = wizard ? wizard->host() : nullptr) {
        host->nextButton()->setEnabled(connected);
        host->previousButton()->setEnabled(true);
        host->homeButton()->setEnabled(true);
    }
}

void GStepManualPositioning::runOneClick()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host)
        return;
    QString stored;
    // A position stored under one of the three modes is enough to go on. The normal way through
    // leaveStep then applies its checks to it.
    if (wizard->job && (wizard->job->getValue(QStringLiteral("Pos0"), stored) || wizard->job->getValue(QStringLiteral("Pos1"), stored)
                           || wizard->job->getValue(QStringLiteral("Pos2"), stored))) {
        // Emitting the signal runs the connected slots even when the button is disabled, which
        // click() would not do.
        emit host->nextButton()->clicked();
        return;
    }
    // The run stops here for the user to position the target.
    host->nextButton()->setEnabled(true);
    host->previousButton()->setEnabled(true);
    host->homeButton()->setEnabled(true);
    closeLoadWindow();
}
