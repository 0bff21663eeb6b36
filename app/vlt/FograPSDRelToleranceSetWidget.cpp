/*
 * Edits four record members through one list of pairs, which serves both to set the fields up and,
 * through the form base, to show and read them.
 */
#include "vlt/FograPSDRelToleranceSetWidget.h"

#include "ui_FograPSDRelToleranceSetWdg.h"

FograPSDRelToleranceSetWidget::FograPSDRelToleranceSetWidget(QWidget* parent)
    : FormToleranceSetWidget(parent, 1)
{
    // The base constructor has already built the form, which bindings() needs.
    setUpFields(bindings());
}

FograPSDRelToleranceSetWidget::~FograPSDRelToleranceSetWidget() = default;

QList<ToleranceSetWidget::Binding> FograPSDRelToleranceSetWidget::bindings() const
{
    using R = vltcore::ToleranceRecord;
    return {
        {ui->lineAverageTotalError, &R::averageTotalError},
        {ui->lineBlackColor, &R::primaryColorsTotalError},
        {ui->lineQuantile, &R::deviationBest90Error},
        {ui->linePaperWhiteTotal, &R::paperWhiteTotalError},
    };
}
