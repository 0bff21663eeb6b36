// The choice of what to delete of a job kept both on the computer and on a connected handheld
// unit: the computer copy, and on the unit the job file, its reference and its measurements.
#pragma once

#include <QDialog>

namespace Ui {
class DeleteNoxJobsDlg;
}

class GDeleteNoxJobsDlg : public QDialog {
    Q_OBJECT

public:
    explicit GDeleteNoxJobsDlg(QWidget* parent = nullptr);
    ~GDeleteNoxJobsDlg() override;

    // The page that opens the dialog for a job without a reference on the unit hides that choice.
    void setReferenceChoiceVisible(bool visible);
    void setOkEnabled(bool enabled);

    Ui::DeleteNoxJobsDlg* ui;
    bool deleteOnComputer = true;
    bool deleteJobOnNox = true;
    bool deleteReferenceOnNox = false;
    bool deleteMeasurementsOnNox = false;

public slots:
    void CkbComp(bool checked);
    void CkbDevJob(bool checked);
    void CkbDevRef(bool checked);
    void CkbDevMeas(bool checked);

private:
    // OK stands only while something is chosen.
    void updateOk();
};
