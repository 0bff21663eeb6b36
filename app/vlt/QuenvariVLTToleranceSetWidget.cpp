/*
 * Binds a form's five fields to their thresholds, with the paper white held as one total instead
 * of per component.
 */
#include "vlt/QuenvariVLTToleranceSetWidget.h"

#include "ui_QuenvariVLTToleranceSetWdg.h"

QuenvariVLTToleranceSetWidget::QuenvariVLTToleranceSetWidget(QWidget* parent)
    : FormToleranceSetWidget(parent, 2)
{
    setUpFields(bindings());
}

// Defined here because the header only forward-declares the form's type, which is complete in this
// file.
QuenvariVLTToleranceSetWidget::~QuenvariVLTToleranceSetWidget() = default;

QList<ToleranceSetWidget::Binding> QuenvariVLTToleranceSetWidget::bindings() const
{
    using R = vltcore::ToleranceRecord;
    return {
        {ui->lineAverageTotalError, &R::averageTotalError},
        {ui->lineMaximumTotal, &R::maximumTotalError},
        {ui->linePrimaryColorsTotal, &R::primaryColorsTotalError},
        {ui->lineGrayBalance, &R::grayBalanceError},
        {ui->linePaperWhiteTotal, &R::paperWhiteTotalError},
    };
}
