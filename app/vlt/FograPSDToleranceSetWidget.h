// The FOGRA PSD tolerance set: five thresholds, one decimal.
#pragma once

#include "vlt/FormToleranceSetWidget.h"

namespace Ui {
class FograPSDToleranceSetWdg;
}

class FograPSDToleranceSetWidget : public FormToleranceSetWidget<Ui::FograPSDToleranceSetWdg> {
    Q_OBJECT

public:
    explicit FograPSDToleranceSetWidget(QWidget* parent = nullptr);
    ~FograPSDToleranceSetWidget() override;

protected:
    QList<Binding> bindings() const override;
};
