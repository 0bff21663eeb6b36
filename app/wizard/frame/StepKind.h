// What a wizard page is, as the wizard and the other pages find it: pages that others look up, show,
// hide or go to declare their kind (`static constexpr StepKind Kind`) and answer it from
// `GBaseStep::stepKind()`; a derived page keeps its base's kind. No page is found by its type.
#pragma once

enum class StepKind {
    Unnamed, // no page asks for it
    JobList,
    ChartDefinition,
    InsertTarget,
    ManualPositioning,
    RecognizeTarget,
    TargetCalibration,
    MeasureTarget,
    FileSettings,
    Finalize,
    QcReport,
    PqReport,
};

// The kind a page class declares, known before the page is made.
template <class Page>
constexpr StepKind stepKindOf()
{
    if constexpr (requires { Page::Kind; })
        return Page::Kind;
    else
        return StepKind::Unnamed;
}
