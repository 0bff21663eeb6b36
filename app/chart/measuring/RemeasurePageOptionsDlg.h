// Asks how a page whose measurement was cut off goes on: continue at its start line, or measure it
// again from the first line.
#pragma once

#include "ui_RemeasurePageOptionsDlg.h"

#include <QDialog>

class RemeasurePageOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit RemeasurePageOptionsDlg(QWidget* parent = nullptr);
    bool remeasure() const { return ui.rBtnRemeasure->isChecked(); }

    Ui::RemeasurePageOptionsDlg ui;
};
