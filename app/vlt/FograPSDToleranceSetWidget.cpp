/*
 * Pairs five line edits with record members in tab order; the form base shows and reads the values
 * through that list.
 */
#include "vlt/FograPSDToleranceSetWidget.h"

#include "ui_FograPSDToleranceSetWdg.h"

FograPSDToleranceSetWidget::FograPSDToleranceSetWidget(QWidget* parent)
    : FormToleranceSetWidget(parent, 1)
{
    // Called during construction, the virtual bindings() runs this class's own version.
    setUpFields(bindings());
}

FograPSDToleranceSetWidget::~FograPSDToleranceSetWidget() = default;

QList<ToleranceSetWidget::Binding> FograPSDToleranceSetWidget::bindings() const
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
