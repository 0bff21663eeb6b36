/*
 * Couples the patch box and the separator box of each axis, so that a change in one sets the other
 * to the pitch less the new value. The four change slots all go through follow, which silences the
 * box it sets, so an update stops after one step. setSizes fills both boxes under the same
 * silence, because stored sizes need not add up to the pitch and are to be shown as they are. The
 * caller reads the result through the getters once the dialog has closed.
 */
#include "chart/definition/GEditPatchSize.h"

#include "ui_GEditPatchSize.h"

#include <QSignalBlocker>

GEditPatchSize::GEditPatchSize(double pitchX, double pitchY, double targetSizeX, double targetSizeY)
    : ui(std::make_unique<Ui_GEditPatchSize>())
    , pitchX(pitchX)
    , pitchY(pitchY)
{
    ui->setupUi(this);
    for (QDoubleSpinBox* box : {ui->spinbox_patchsize_x, ui->spinbox_separatorsize_x, ui->spinbox_patchsize_y,
             ui->spinbox_separatorsize_y})
        box->setValue(0);
    ui->label_targetsize->setText(
        tr("Target size: %1 x %2 mm").arg(QString::number(targetSizeX), QString::number(targetSizeY)));
    // The ranges of an axis mirror each other: with a pitch of 6 the patch runs from 1 to 6 and
    // the separator from 5 down to 0, so neither box asks its partner for a value out of range.
    // This needs a pitch of at least 1.
    ui->spinbox_patchsize_x->setRange(1, pitchX);
    ui->spinbox_patchsize_y->setRange(1, pitchY);
    ui->spinbox_separatorsize_x->setRange(0, pitchX - 1);
    ui->spinbox_separatorsize_y->setRange(0, pitchY - 1);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &GEditPatchSize::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected last, so that building the dialog changes no value through the coupling.
    connect(ui->spinbox_patchsize_x, &QDoubleSpinBox::valueChanged, this, &GEditPatchSize::patchSizeXchanged);
    connect(ui->spinbox_patchsize_y, &QDoubleSpinBox::valueChanged, this, &GEditPatchSize::patchSizeYchanged);
    connect(ui->spinbox_separatorsize_x, &QDoubleSpinBox::valueChanged, this, &GEditPatchSize::separatorSizeXchanged);
    connect(ui->spinbox_separatorsize_y, &QDoubleSpinBox::valueChanged, this, &GEditPatchSize::separatorSizeYchanged);
}

GEditPatchSize::~GEditPatchSize() = default;

double GEditPatchSize::patchSizeX() const { return ui->spinbox_patchsize_x->value(); }
double GEditPatchSize::patchSizeY() const { return ui->spinbox_patchsize_y->value(); }
double GEditPatchSize::separatorSizeX() const { return ui->spinbox_separatorsize_x->value(); }
double GEditPatchSize::separatorSizeY() const { return ui->spinbox_separatorsize_y->value(); }

void GEditPatchSize::setSizes(double patchX, double patchY, std::optional<double> separatorX, std::optional<double> separatorY)
{
    const struct {
        QDoubleSpinBox* patch;
        QDoubleSpinBox* separator;
        double pitch;
        double patchSize;
        std::optional<double> separatorSize;
    } axes[] = {{ui->spinbox_patchsize_x, ui->spinbox_separatorsize_x, pitchX, patchX, separatorX},
        {ui->spinbox_patchsize_y, ui->spinbox_separatorsize_y, pitchY, patchY, separatorY}};
    for (const auto& axis : axes) {
        // Silenced so that the separator is set once, by follow below, and not first through the
        // coupling.
        const QSignalBlocker quietPatch(axis.patch);
        axis.patch->setValue(axis.patchSize);
        // The patch size is read back from the box because the range may have changed it: with a
        // pitch of 6, a requested patch of 8 becomes 6 and a missing separator becomes 0.
        follow(axis.separator, axis.separatorSize.value_or(axis.pitch - axis.patch->value()));
    }
}

void GEditPatchSize::setPatchSizes(double x, double y) { setSizes(x, y, std::nullopt, std::nullopt); }

void GEditPatchSize::accept() { QDialog::accept(); }

// The other box of the axis follows without answering back: the box the user is typing in keeps
// its text ("9," stays, on its way to "9,5").
void GEditPatchSize::follow(QDoubleSpinBox* other, double value)
{
    const QSignalBlocker quiet(other);
    other->setValue(value);
}

void GEditPatchSize::patchSizeXchanged(double patchsize) { follow(ui->spinbox_separatorsize_x, pitchX - patchsize); }
void GEditPatchSize::patchSizeYchanged(double patchsize) { follow(ui->spinbox_separatorsize_y, pitchY - patchsize); }
// In the two separator slots the argument is the new separator size, whatever its name says, and
// the patch box follows.
void GEditPatchSize::separatorSizeXchanged(double patchsize) { follow(ui->spinbox_patchsize_x, pitchX - patchsize); }
void GEditPatchSize::separatorSizeYchanged(double patchsize) { follow(ui->spinbox_patchsize_y, pitchY - patchsize); }
