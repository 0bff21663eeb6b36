// The three G7 master pass/fail tolerance sets: grey scale and targeted thresholds always, the
// colour space thresholds by mode (0 targeted: none, 1 press: average and 95th percentile,
// 2 proof: also the maximum). The mode is fixed at construction; one decimal.
#pragma once

#include "vlt/FormToleranceSetWidget.h"

namespace Ui {
class IdeAllianceG7MPFToleranceSetWdg;
}

class IdeAllianceG7MPFToleranceSetWidget : public FormToleranceSetWidget<Ui::IdeAllianceG7MPFToleranceSetWdg> {
    Q_OBJECT

public:
    enum Mode { Targeted = 0, ColorspacePress = 1, ColorspaceProof = 2 };

    explicit IdeAllianceG7MPFToleranceSetWidget(QWidget* parent = nullptr, int mode = ColorspaceProof);
    ~IdeAllianceG7MPFToleranceSetWidget() override;

protected:
    QList<Binding> bindings() const override;

private:
    int mode;
};
