/*
 * Shows one measured spot as a checkable tile with its swatch, name, time and value rows, and lets
 * the user rename, copy, delete or mark it as the reference. initDisplay must fill the tile first,
 * as the other methods work on the Lab values it keeps. The reference colour is shared by all
 * tiles through SpotReference: deltaClicked sets or clears it, and slottoggled and deltaReset
 * bring a tile's border, frame and buttons in line with it. Whatever concerns the whole list
 * leaves the tile as a signal.
 */
#include "spot/PatchItem.h"

#include "spot/SpotReference.h"
#include "spot/SpotTexts.h"
#include "spot/SpotValueRows.h"

#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpacerItem>

#include <lcms2.h>

namespace {

const QString kNormalStyle = QStringLiteral(
    "QToolButton {background:none; border-radius:3px; border: 1px solid #CCC; } "
    "QToolButton:hover { background-color: rgba(230, 230, 230, 255); } "
    "QToolButton:Checked { background-color:rgb(176, 177, 179); border: 1px solid rgb(0,0,255); }");
const QString kReferenceStyle = QStringLiteral(
    "QToolButton {background:none; border-radius:3px; border: 2px solid rgb(255,0,0); } "
    "QToolButton:hover { background-color: rgba(230, 230, 230, 255); } "
    "QToolButton:Checked { background-color:rgb(176, 177, 179); }");
const QString kSwatchStyle = QStringLiteral("border:1px solid #CCC; background-color: ");
const QString kFrameStyle = QStringLiteral("border:1px solid #CCC; margin:0px; background-origin: content; background-color: ");
const QString kEmptyFrameStyle = QStringLiteral(
    "border:0px solid #CCC; margin:0px; background-origin: content; background-color: transparent");

} // namespace

// The tile works on the record passed in, not on a copy: a changed name is written into it, so it
// must stay valid while the tile uses it.
PatchItem::PatchItem(ZudiruvData* record)
    : record(record)
{
    ui.setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PatchItem"));
    setCheckable(true);
    // Checking one tile unchecks its siblings under the same parent, and slottoggled then runs for
    // both.
    setAutoExclusive(true);
    layout()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(kNormalStyle);
    copyAction = new QAction(tr("Copy to clipboard"), this);

    connect(ui.setReference, &QCheckBox::clicked, this, &PatchItem::deltaClicked);
    connect(this, &QToolButton::toggled, this, &PatchItem::slottoggled);
    connect(ui.deleteBtn, &QToolButton::clicked, this, &PatchItem::deleteClicked);
    connect(ui.spotName, &QLineEdit::editingFinished, this, &PatchItem::changeSpotName);
    connect(copyAction, &QAction::triggered, this, &PatchItem::copy);
}

PatchItem::~PatchItem() = default;

// Converts a single Lab colour to a style-sheet colour; without a transform it stays black,
// "rgb(0, 0, 0)".
QString PatchItem::colourText(const double* lab)
{
    cmsUInt8Number rgb[3] = {0, 0, 0};
    ColourTransforms::ensureColorTransforms();
    if (ColourTransforms::labToRgbTransform)
        cmsDoTransform(ColourTransforms::labToRgbTransform, lab, rgb, 1);
    return QStringLiteral("rgb(%1, %2, %3)").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]);
}

void PatchItem::initDisplay(int displayValues, int densityStandard, bool makeReference)
{
    const std::vector<int> bits = SpotValueRows::shownBits(displayValues);
    for (int bit : bits)
        addValueRow(bit, densityStandard);
    // Each value row takes 25 pixels on top of 60 for the rest: three rows give a height of 135.
    setFixedSize(320, int(bits.size()) * 25 + 60);

    labValues[0] = record->Lab_L;
    labValues[1] = record->Lab_a;
    labValues[2] = record->Lab_b;
    const QString colour = colourText(labValues);
    ui.colorLabel->setStyleSheet(kSwatchStyle + colour);
    ui.backWidget->setStyleSheet(kFrameStyle + colour);

    ui.spotName->setText(SpotTexts::name(*record));
    setAccessibleName(ui.spotName->text());
    ui.lblMeasureTime->setText(SpotTexts::measuringTime(record->Measure_Time));

    // This comes last because deltaClicked reads labValues. click() is needed, as setChecked()
    // would not emit clicked and the reference would never be stored.
    if (makeReference)
        ui.setReference->click();
}

void PatchItem::addValueRow(int valueBit, int densityStandard)
{
    const SpotValueRows::Row* row = SpotValueRows::rowOf(valueBit);
    if (!row)
        return;
    auto* line = new QHBoxLayout;
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* label = new QLabel(tr(row->label));
    label->setStyleSheet(QStringLiteral("QLabel {background:none; }"));
    line->addWidget(label);
    // A screen reader names each value by its row and place ("LAB, value 1 of 3").
    const QString rowName = label->text().remove(QLatin1Char(':')).trimmed();
    const QStringList texts = SpotValueRows::fields(*record, valueBit, densityStandard);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* field = new QLineEdit(texts[i]);
        // Only rows with several values number them; a single value is named by its row alone.
        field->setAccessibleName(texts.size() > 1 ? tr("%1, value %2 of %3").arg(rowName).arg(i + 1).arg(texts.size()) : rowName);
        field->setReadOnly(true);
        field->setStyleSheet(QStringLiteral("QLineEdit {background:none; border:1px solid #CCC }"));
        field->setFixedWidth(42);
        field->setAlignment(Qt::AlignCenter);
        line->addWidget(field);
    }
    ui.displayValuesList->addLayout(line);
}

// Colours the area around the swatch, so that a second colour can be compared with the spot's own;
// null makes it transparent.
void PatchItem::setFrame(const double* lab)
{
    ui.backWidget->setStyleSheet(lab ? kFrameStyle + colourText(lab) : kEmptyFrameStyle);
}

void PatchItem::deltaClicked()
{
    if (ui.setReference->isChecked()) {
        // Stored before the signals go out, so that a slot they call directly already finds the
        // new reference.
        SpotReference::spotReferenceLab = {labValues[0], labValues[1], labValues[2]};
        setFrame(labValues);
        setStyleSheet(kReferenceStyle);
        emit currentValue(this, labValues);
        emit deltaSet(this);
        return;
    }
    SpotReference::clear();
    setStyleSheet(kNormalStyle);
    // An unchecked tile showed the box only because it was the reference; a checked one keeps its
    // buttons.
    if (!isChecked()) {
        ui.setReference->hide();
        ui.deleteBtn->hide();
    }
    emit deltaUnset();
}

// Exact comparison works because the reference is a plain copy of a tile's values. Two spots with
// identical values both count as the reference colour.
bool PatchItem::isReferenceColour() const
{
    const SpotReference::Lab& reference = SpotReference::spotReferenceLab;
    return labValues[0] == reference[0] && labValues[1] == reference[1] && labValues[2] == reference[2];
}

void PatchItem::slottoggled(bool toggled)
{
    const SpotReference::Lab& reference = SpotReference::spotReferenceLab;
    // Removes a tick left from before another spot became the reference. setChecked() does not
    // emit clicked, so deltaClicked does not run and the shared reference is kept.
    if (!isReferenceColour())
        ui.setReference->setChecked(false);
    // The reference keeps its box when it is unchecked, so that it can be unmarked without being
    // selected first.
    ui.setReference->setVisible(toggled || ui.setReference->isChecked());
    ui.deleteBtn->setVisible(toggled);
    if (!toggled) {
        setFrame(nullptr);
        return;
    }
    setFrame(SpotReference::isSet() ? reference.data() : nullptr);
    emit currentValue(this, labValues);
}

// Brings the tile back to its plain look after the reference has changed. With a reference set,
// the checked tile is left as it is; without one, it loses its border and frame too but keeps its
// box.
void PatchItem::deltaReset()
{
    if (SpotReference::isSet() && isChecked())
        return;
    // The reference itself keeps its red border: a reference marked while its list is built is
    // not the checked item when the reset reaches it.
    if (SpotReference::isSet() && ui.setReference->isChecked() && isReferenceColour())
        return;
    setStyleSheet(kNormalStyle);
    setFrame(nullptr);
    ui.setReference->setVisible(isChecked());
}

void PatchItem::changeSpotName()
{
    const QString typed = ui.spotName->text();
    // On false the field takes the stored name before the message opens, because the box takes the
    // focus and that can finish the editing a second time.
    if (!SpotTexts::setName(*record, typed)) {
        ui.spotName->setText(SpotTexts::name(*record));
        PromptService::information(this, QCoreApplication::translate("SpotMeasurement", "Spot name"),
                                   SpotTexts::shortenedNameText(typed, *record));
    }
    setAccessibleName(ui.spotName->text());
    emit spotNameChanged();
}

// The tile does not remove itself or touch the record; it only tells the receiver which tile is
// meant.
void PatchItem::deleteClicked()
{
    emit deletePressed(this);
}

// Takes the name from the field, so one still being typed is copied as it stands.
QString PatchItem::clipboardText() const
{
    return SpotTexts::clipboardLine(ui.spotName->text(), labValues[0], labValues[1], labValues[2],
                                    ui.lblMeasureTime->text());
}

void PatchItem::copy()
{
    QGuiApplication::clipboard()->setText(clipboardText());
}

void PatchItem::mouseDoubleClickEvent(QMouseEvent*)
{
    emit mouseDoubleClicked();
}

void PatchItem::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu { background: none; }"));
    // The menu does not take over the action, which belongs to the tile and can be added again
    // next time.
    menu.addAction(copyAction);
    menu.exec(event->globalPos());
}
