// The Idealliance DCS 2009 and CW 2013 tolerance sets: eight thresholds, the media per CIELAB
// component, two decimals; the two types differ only in the prim/sec label their creator sets.
#pragma once

#include "vlt/FormToleranceSetWidget.h"

namespace Ui {
class IdeAllianceToleranceSetWdg;
}

class IdeAllianceToleranceSetWidget : public FormToleranceSetWidget<Ui::IdeAllianceToleranceSetWdg> {
    Q_OBJECT

public:
    explicit IdeAllianceToleranceSetWidget(QWidget* parent = nullptr);
    ~IdeAllianceToleranceSetWidget() override;

protected:
    QList<Binding> bindings() const override;
};
