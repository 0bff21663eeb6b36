// The media-relative FOGRA PSD tolerance set: the black and white point differences and the 95%
// quantile, which it keeps in primaryColorsTotalError, paperWhiteTotalError and deviationBest90Error.
#pragma once

#include "vlt/FormToleranceSetWidget.h"

namespace Ui {
class FograPSDRelToleranceSetWdg;
}

class FograPSDRelToleranceSetWidget : public FormToleranceSetWidget<Ui::FograPSDRelToleranceSetWdg> {
    Q_OBJECT

public:
    explicit FograPSDRelToleranceSetWidget(QWidget* parent = nullptr);
    ~FograPSDRelToleranceSetWidget() override;

protected:
    QList<Binding> bindings() const override;
};
