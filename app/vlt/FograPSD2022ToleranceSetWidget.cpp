/*
 * One table pairs each form field with the record member it edits, and four flags pick which parts
 * of it are used. The constructor asks for the whole table once to set the fields up, while
 * bindings() asks with the flags given at construction. The form base calls bindings() anew for
 * each show and read, so a group takes part in both or in neither.
 */
#include "vlt/FograPSD2022ToleranceSetWidget.h"

#include "ui_FograPSD2022ToleranceSetWdg.h"

namespace {

using Binding = ToleranceSetWidget::Binding;
using R = vltcore::ToleranceRecord;

// The fields of the chosen groups, in the order contract proof, validation print, side by side,
// media relative, each from top to bottom.
QList<Binding> groupFields(const Ui::FograPSD2022ToleranceSetWdg* ui, bool contractProof, bool validationPrint,
    bool mediaAbsolute, bool mediaRelative)
{
    // Groups are appended in tab order, so the length follows the flags: contract proof alone
    // gives 7 pairs, contract proof with media relative 7 + 5 = 12.
    QList<Binding> fields;
    if (contractProof)
        fields += QList<Binding>{
            {ui->line_cp_paperwhite_max, &R::cp_paperWhiteTotalError},
            {ui->line_cp_all_max_deltaE00, &R::cp_maximumTotalError},
            {ui->line_cp_all_avg_deltaE00, &R::cp_averageTotalError},
            {ui->line_cp_gray_max_deltaCh, &R::cp_grayBalanceError},
            {ui->line_cp_gray_avg_deltaCh, &R::cp_averageGrayBalanceError},
            {ui->line_cp_primaries_max_deltaH, &R::cp_primaryColorsDeltaHTotalError},
            {ui->line_cp_primaries_max_deltaE00, &R::cp_primaryColorsTotalError},
        };
    if (validationPrint)
        fields += QList<Binding>{
            {ui->line_vp_paperwhite_max, &R::vp_paperWhiteTotalError},
            {ui->line_vp_noboundary_avg_deltaE00, &R::vp_averageNoBoundaryColorsError},
            {ui->line_vp_95thperc_deltaE00, &R::vp_95thPercentileNoBoundaryColors},
            {ui->line_vp_gray_avg_deltaE00, &R::vp_averageGrayBalanceError},
            {ui->line_vp_gray_max_deltaE00, &R::vp_grayBalanceError},
        };
    // Side by side is the group that the flag and the ma_ members call media absolute. Its overall
    // maximum comes last, not second as in the contract proof.
    if (mediaAbsolute)
        fields += QList<Binding>{
            {ui->line_ma_paperwhite_deltaE00, &R::ma_paperWhiteTotalError},
            {ui->line_ma_avg_deltaE00, &R::ma_averageTotalError},
            {ui->line_ma_95thquant_deltaE00, &R::ma_95thPercentile},
            {ui->line_ma_gray_max_deltaCh, &R::ma_grayBalanceError},
            {ui->line_ma_all_deltaE00, &R::ma_maximumTotalError},
        };
    if (mediaRelative)
        fields += QList<Binding>{
            {ui->line_mr_blackpoint, &R::mr_blackpoint},
            {ui->line_mr_whitepoint, &R::mr_whitepoint},
            {ui->line_mr_all_avg_deltaE00, &R::mr_averageTotalError},
            {ui->line_mr_all_95thperc_deltaE00, &R::mr_95thPercentile},
            {ui->line_mr_gray_max_deltaCh, &R::mr_grayBalanceError},
        };
    return fields;
}

} // namespace

FograPSD2022ToleranceSetWidget::FograPSD2022ToleranceSetWidget(QWidget* parent, bool contractProof,
    bool validationPrint, bool mediaAbsolute, bool mediaRelative)
    : FormToleranceSetWidget(parent, 1)
    , contractProof(contractProof)
    , validationPrint(validationPrint)
    , mediaAbsolute(mediaAbsolute)
    , mediaRelative(mediaRelative)
{
    // All 22 fields signal their changes, also those of groups not in use.
    setUpFields(groupFields(ui.get(), true, true, true, true));
    // Hiding a group only takes it off the page: its fields still exist, so the set-up above need
    // not depend on the flags.
    ui->groupBoxContractProof->setVisible(contractProof);
    ui->groupBoxValidationPrint->setVisible(validationPrint);
    ui->groupBoxMediaAbsolute->setVisible(mediaAbsolute);
    ui->groupBoxMediaRelative->setVisible(mediaRelative);
}

// Defined here because deleting the form needs its full type, which the generated form header
// gives.
FograPSD2022ToleranceSetWidget::~FograPSD2022ToleranceSetWidget() = default;

QList<ToleranceSetWidget::Binding> FograPSD2022ToleranceSetWidget::bindings() const
{
    return groupFields(ui.get(), contractProof, validationPrint, mediaAbsolute, mediaRelative);
}
