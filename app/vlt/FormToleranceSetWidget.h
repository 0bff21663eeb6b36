// What every editor has in common: its Designer form, its number of decimals, and showing and
// reading through the list of its fields in use. An editor names its fields; the rest is here.
#pragma once

#include "vlt/ToleranceSetWidget.h"

#include <memory>

template <typename Form>
class FormToleranceSetWidget : public ToleranceSetWidget {
public:
    Form* form() const { return ui.get(); }

    void showSettings(ToleranceSettings settings) override { showValues(settings, bindings(), decimals); }
    bool readSettings(ToleranceSettings& settings, QString& refusal) override
    {
        return readValues(settings, bindings(), refusal);
    }

protected:
    FormToleranceSetWidget(QWidget* parent, int decimals)
        : ToleranceSetWidget(parent)
        , ui(std::make_unique<Form>())
        , decimals(decimals)
    {
        ui->setupUi(this);
    }

    // The fields in use, in tab order.
    virtual QList<Binding> bindings() const = 0;

    std::unique_ptr<Form> ui;
    const int decimals;
};
