/*
 * Binds the eight fields of one form to their thresholds; the same list serves to set the fields
 * up and to answer bindings().
 */
#include "vlt/IdeAllianceToleranceSetWidget.h"

#include "ui_IdeAllianceToleranceSetWdg.h"

IdeAllianceToleranceSetWidget::IdeAllianceToleranceSetWidget(QWidget* parent)
    : FormToleranceSetWidget(parent, 2)
{
    // While the constructor runs, the virtual call reaches this class's own bindings(), not an
    // override in a class derived from it.
    setUpFields(bindings());
}

IdeAllianceToleranceSetWidget::~IdeAllianceToleranceSetWidget() = default;

QList<ToleranceSetWidget::Binding> IdeAllianceToleranceSetWidget::bindings() const
{
    using R = vltcore::ToleranceRecord;
    return {
        {ui->lineAverageTotalError, &R::averageTotalError},
        {ui->lineMaximumTotal, &R::maximumTotalError},
        {ui->linePrimaryColorsTotal, &R::primaryColorsTotalError},
        {ui->lineGrayBalance, &R::grayBalanceError},
        {ui->lineMediaIDEL, &R::paperWhiteTotalLError},
        {ui->lineMediaIDEa, &R::paperWhiteTotalaError},
        {ui->lineMediaIDEb, &R::paperWhiteTotalbError},
        {ui->lineGrayIDEA, &R::grayBalanceIDEASpecialError},
    };
}
