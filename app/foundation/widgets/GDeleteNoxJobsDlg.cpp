#include "foundation/GDeleteNoxJobsDlg.h"

#include "ui_DeleteNoxJobsDlg.h"

GDeleteNoxJobsDlg::GDeleteNoxJobsDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DeleteNoxJobsDlg)
{
    ui->setupUi(this);
    connect(ui->okButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(ui->cancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->ckbComp, &QAbstractButton::toggled, this, &GDeleteNoxJobsDlg::CkbComp);
    connect(ui->ckbDevJob, &QAbstractButton::toggled, this, &GDeleteNoxJobsDlg::CkbDevJob);
    connect(ui->ckbDevRef, &QAbstractButton::toggled, this, &GDeleteNoxJobsDlg::CkbDevRef);
    connect(ui->ckbDevMeas, &QAbstractButton::toggled, this, &GDeleteNoxJobsDlg::CkbDevMeas);
}

GDeleteNoxJobsDlg::~GDeleteNoxJobsDlg()
{
    delete ui;
}

void GDeleteNoxJobsDlg::setReferenceChoiceVisible(bool visible)
{
    ui->ckbDevRef->setVisible(visible);
}

void GDeleteNoxJobsDlg::setOkEnabled(bool enabled)
{
    ui->okButton->setEnabled(enabled);
}

void GDeleteNoxJobsDlg::CkbComp(bool checked)
{
    deleteOnComputer = checked;
    updateOk();
}

void GDeleteNoxJobsDlg::CkbDevJob(bool checked)
{
    deleteJobOnNox = checked;
    updateOk();
}

void GDeleteNoxJobsDlg::CkbDevRef(bool checked)
{
    deleteReferenceOnNox = checked;
    updateOk();
}

void GDeleteNoxJobsDlg::CkbDevMeas(bool checked)
{
    deleteMeasurementsOnNox = checked;
    updateOk();
}

void GDeleteNoxJobsDlg::updateOk()
{
    ui->okButton->setEnabled(deleteOnComputer || deleteJobOnNox || deleteReferenceOnNox || deleteMeasurementsOnNox);
}
