/*
 * Ties the threshold fields of one form to the tolerance record, with the mode deciding how many
 * take part. The constructor prepares the fields of the largest mode and then hides what its own
 * mode leaves out, while bindings() lists only the fields of the current mode.
 */
#include "vlt/IdeAllianceG7MPFToleranceSetWidget.h"

#include "ui_IdeAllianceG7MPFToleranceSetWdg.h"

namespace {

using Binding = ToleranceSetWidget::Binding;
using R = vltcore::ToleranceRecord;

// The fields in use in the mode, in tab order.
QList<Binding> modeFields(const Ui::IdeAllianceG7MPFToleranceSetWdg* ui, int mode)
{
    QList<Binding> fields{
        {ui->lineAverageWDeltaLstar, &R::averageWDeltaLstarError},
        {ui->lineMaximumWDeltaLstar, &R::maximumWDeltaLstarError},
        {ui->lineAverageWDeltaCh, &R::averageWDeltaChError},
        {ui->lineMaximumWDeltaCh, &R::maximumWDeltaChError},
        {ui->linePaperWhiteTotal, &R::paperWhiteTotalError},
        {ui->linePrimaryColorsTotal, &R::primaryColorsTotalError},
        {ui->lineSecondaryColorsTotal, &R::secondaryColorsTotalError},
        {ui->lineBlackColor, &R::blackColorTotalError},
    };
    // Targeted stays at the eight fields above; press has ten and proof eleven.
    if (mode != IdeAllianceG7MPFToleranceSetWidget::Targeted)
        fields += QList<Binding>{{ui->lineAverageTotalError, &R::averageTotalError}, {ui->lineQuantile, &R::deviationBest90Error}};
    if (mode == IdeAllianceG7MPFToleranceSetWidget::ColorspaceProof)
        fields += Binding{ui->lineMaximumTotal, &R::maximumTotalError};
    return fields;
}

} // namespace

IdeAllianceG7MPFToleranceSetWidget::IdeAllianceG7MPFToleranceSetWidget(QWidget* parent, int mode)
    : FormToleranceSetWidget(parent, 1)
    , mode(mode)
{
    // The proof list holds every field of the form, so hidden fields get the same alignment, width
    // and change signal as shown ones.
    setUpFields(modeFields(ui.get(), ColorspaceProof));
    // What the mode leaves out is not offered.
    ui->groupBoxColorSpace->setVisible(mode != Targeted);
    // The maximum has its own condition: in press mode the group box stays visible and only this
    // label and field go.
    ui->labelMaximumTotal->setVisible(mode == ColorspaceProof);
    ui->lineMaximumTotal->setVisible(mode == ColorspaceProof);
}

IdeAllianceG7MPFToleranceSetWidget::~IdeAllianceG7MPFToleranceSetWidget() = default;

QList<ToleranceSetWidget::Binding> IdeAllianceG7MPFToleranceSetWidget::bindings() const
{
    return modeFields(ui.get(), mode);
}
