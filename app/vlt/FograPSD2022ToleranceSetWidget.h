// The FOGRA PSD 2022 tolerance sets: contract proof, validation print, side by side and media
// relative, each a group of prefixed thresholds. The report type fixes at construction which
// groups are in use; a group not in use is hidden, and neither shown nor read.
#pragma once

#include "vlt/FormToleranceSetWidget.h"

namespace Ui {
class FograPSD2022ToleranceSetWdg;
}

class FograPSD2022ToleranceSetWidget : public FormToleranceSetWidget<Ui::FograPSD2022ToleranceSetWdg> {
    Q_OBJECT

public:
    explicit FograPSD2022ToleranceSetWidget(QWidget* parent = nullptr, bool contractProof = true,
        bool validationPrint = true, bool mediaAbsolute = true, bool mediaRelative = true);
    ~FograPSD2022ToleranceSetWidget() override;

protected:
    // The fields of the groups in use, in tab order.
    QList<Binding> bindings() const override;

private:
    bool contractProof;
    bool validationPrint;
    bool mediaAbsolute;
    bool mediaRelative;
};
