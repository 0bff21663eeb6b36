#include "chart/definition/GEditPatchSize.h"

#include "ui_GEditPatchSize.h"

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

void GEditPatchSize::setPatchSizes(double x, double y)
{
    ui->spinbox_patchsize_x->setValue(x);
    ui->spinbox_patchsize_y->setValue(y);
    // A value the box already held sends no signal; the separators follow all the same.
    patchSizeXchanged(ui->spinbox_patchsize_x->value());
    patchSizeYchanged(ui->spinbox_patchsize_y->value());
}

void GEditPatchSize::accept() { QDialog::accept(); }

// A box that already holds the rounded value does not signal again, so one change of the user
// changes the other box at most once.
void GEditPatchSize::patchSizeXchanged(double patchsize) { ui->spinbox_separatorsize_x->setValue(pitchX - patchsize); }
void GEditPatchSize::patchSizeYchanged(double patchsize) { ui->spinbox_separatorsize_y->setValue(pitchY - patchsize); }
void GEditPatchSize::separatorSizeXchanged(double patchsize) { ui->spinbox_patchsize_x->setValue(pitchX - patchsize); }
void GEditPatchSize::separatorSizeYchanged(double patchsize) { ui->spinbox_patchsize_y->setValue(pitchY - patchsize); }
