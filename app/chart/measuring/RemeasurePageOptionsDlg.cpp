/*
 * Builds the dialog from its form, whose radio button remeasure() reads.
 */
#include "chart/measuring/RemeasurePageOptionsDlg.h"

RemeasurePageOptionsDlg::RemeasurePageOptionsDlg(QWidget* parent) : QDialog(parent)
{
    ui.setupUi(this);
}
