// The output-control standard's own tolerance set: five thresholds, two decimals.
#pragma once

#include "vlt/FormToleranceSetWidget.h"

namespace Ui {
class QuenvariVLTToleranceSetWdg;
}

class QuenvariVLTToleranceSetWidget : public FormToleranceSetWidget<Ui::QuenvariVLTToleranceSetWdg> {
    Q_OBJECT

public:
    explicit QuenvariVLTToleranceSetWidget(QWidget* parent = nullptr);
    ~QuenvariVLTToleranceSetWidget() override;

protected:
    QList<Binding> bindings() const override;
};
