/*
 * Keeps one table that leads from a report type's name to a function building its editor and to
 * the flag for types with a checker of their own. Small factory functions supply the label, mode
 * or switches in which types sharing an editor class differ. The table is built at the first call
 * of toleranceEditorRows() and handed out by reference; an editor comes into being only when a
 * row's make is called.
 */
#include "vlt/ToleranceEditors.h"

#include "vlt/FograPSD2022ToleranceSetWidget.h"
#include "vlt/FograPSDRelToleranceSetWidget.h"
#include "vlt/FograPSDToleranceSetWidget.h"
#include "vlt/IdeAllianceG7MPFToleranceSetWidget.h"
#include "vlt/IdeAllianceToleranceSetWidget.h"
#include "vlt/QuenvariVLTToleranceSetWidget.h"

#include "ui_IdeAllianceToleranceSetWdg.h"

namespace {

// Each instantiation is an ordinary function with the signature that make takes, so types without
// options need no lambda.
template <typename Editor>
ToleranceSetWidget* plain(QWidget* parent)
{
    return new Editor(parent);
}

// The two Idealliance types share a form; the prim/sec label names their measure and is not
// translated.
ToleranceSetWidget* ideAlliance(QWidget* parent, const char* primSecLabel)
{
    auto* editor = new IdeAllianceToleranceSetWidget(parent);
    // The label text contains a Greek delta, so its bytes have to be decoded as UTF-8.
    editor->form()->labelPrimaryColorsTotal->setText(QString::fromUtf8(primSecLabel));
    return editor;
}

ToleranceSetWidget* g7(QWidget* parent, int mode) { return new IdeAllianceG7MPFToleranceSetWidget(parent, mode); }

// The full 2022 type sets all four switches, side-by-side only ma and mediarelative only mr.
ToleranceSetWidget* psd2022(QWidget* parent, bool cp, bool vp, bool ma, bool mr)
{
    return new FograPSD2022ToleranceSetWidget(parent, cp, vp, ma, mr);
}

std::vector<ToleranceEditorRow> buildRows()
{
    using G7 = IdeAllianceG7MPFToleranceSetWidget;
    // The spelling of the names matters: criterionDecimals() compares them exactly and gives two
    // decimals to a name it does not find.
    return {
        {QStringLiteral("QUENVARI_VLT"), plain<QuenvariVLTToleranceSetWidget>, false},
        {QStringLiteral("FOGRA_PSD"), plain<FograPSDToleranceSetWidget>, false},
        {QStringLiteral("FOGRA_PSD_REL"), plain<FograPSDRelToleranceSetWidget>, false},
        {QStringLiteral("IDEAllianceCW_2013"), [](QWidget* p) { return ideAlliance(p, "ΔH prim/sec max:"); }, false},
        {QStringLiteral("IDEAllianceDCS_2009"), [](QWidget* p) { return ideAlliance(p, "ΔE prim/sec max:"); }, false},
        {QStringLiteral("IDEAllianceG7MasterPassFail-Colorspace-Proof"), [](QWidget* p) { return g7(p, G7::ColorspaceProof); }, true},
        {QStringLiteral("IDEAllianceG7MasterPassFail-Colorspace-Press"), [](QWidget* p) { return g7(p, G7::ColorspacePress); }, true},
        {QStringLiteral("IDEAllianceG7MasterPassFail-Targeted"), [](QWidget* p) { return g7(p, G7::Targeted); }, true},
        {QStringLiteral("FOGRA_PSD_2022"), [](QWidget* p) { return psd2022(p, true, true, true, true); }, true},
        {QStringLiteral("FOGRA_PSD_2022_Side-by-Side"), [](QWidget* p) { return psd2022(p, false, false, true, false); }, true},
        {QStringLiteral("FOGRA_PSD_2022_mediarelative"), [](QWidget* p) { return psd2022(p, false, false, false, true); }, true},
    };
}

} // namespace

const std::vector<ToleranceEditorRow>& toleranceEditorRows()
{
    // Initialised once, even with several threads calling, and kept until the program ends, so
    // callers may hold on to the reference.
    static const std::vector<ToleranceEditorRow> rows = buildRows();
    return rows;
}
