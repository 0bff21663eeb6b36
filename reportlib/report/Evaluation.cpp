/*
 * Turns a placed measurement into the numbers and verdicts that the report reads.
 * evaluateMeasurement copies both reference sets into the shared code's row type, computes the
 * statistics from them and the target, and fills the run's EvaluationResult with criterion values,
 * paper differences and patch results. Its last step builds the checker through makeChecker, which
 * wraps the shared checker in a SharedChecker. The checker is asked long after evaluateMeasurement
 * has returned, so the result holds on to the statistics and the SharedChecker to the chart rows.
 * References, tolerances and target have to be in place before the call.
 */
#include "report/Evaluation.h"

#include "evaluationcore/CriterionStatistic.h"
#include "evaluationcore/MeasurementStatistics.h"
#include "evaluationcore/ReferenceFile.h"
#include "evaluationcore/ToleranceChecker.h"
#include "report/ReportGenerator.h"

#include <cstring>

namespace kandrelvlt {
namespace {

// The report library's rows as the shared evaluation code reads them; values unchanged.
std::unique_ptr<::ReferenceFile> sharedCopy(const ReferenceFile& file)
{
    auto copy = std::make_unique<::ReferenceFile>();
    copy->path = file.path();
    copy->hasRgb = file.hasRgb();
    copy->hasCmyk = file.hasCmyk();
    copy->hasLab = file.hasLab();
    copy->rowLength = file.rowLength();
    copy->hasLayoutName = file.hasLayoutOverride();
    copy->layoutName = file.layoutOverride();
    // The count is cut to what the shared type allows, so a file with more extra channels keeps
    // the maximum.
    copy->extraChannelCount = std::min(file.extraChannelCount(), ::ReferenceFile::MaxExtraChannels);
    for (int i = 0; i < file.rowCount(); ++i) {
        const ReferenceFileSet& row = file.rowAt(i);
        // Each row is built with the address of its owner. The owner lives on the heap, so that
        // address stays good when the unique_ptr is moved, as the chart's is into the checker.
        auto set = std::make_unique<::ReferenceFileSet>(copy.get());
        set->sampleId = row.number;
        set->sampleName = row.name;
        set->cyan = row.c, set->magenta = row.m, set->yellow = row.y, set->black = row.k;
        set->red = row.r, set->green = row.g, set->blue = row.b;
        set->labL = row.lab[0], set->labA = row.lab[1], set->labB = row.lab[2];
        set->page = row.page, set->locX = row.column, set->locY = row.row;
        // Rows keep the file's order, so sets[i] is rowAt(i); SharedChecker::checkPatch finds
        // chart rows by that index.
        copy->sets.push_back(std::move(set));
    }
    return copy;
}

// The shared checker as the report reads it: the library's tolerance text is the bare number.
class SharedChecker : public CriterionChecker {
public:
    SharedChecker(std::unique_ptr<::ReferenceFile> chart, std::unique_ptr<ToleranceChecker> checker)
        : chart_(std::move(chart))
        , checker_(std::move(checker))
    {
    }
    int checkCriterion(int id) const override { return checker_->checkCriterion(id); }
    std::string toleranceText(int id) const override
    {
        const std::string text = checker_->toleranceText(id);
        // Cuts everything before the first digit or minus sign: "<= 3.00" becomes "3.00". A text
        // without either comes back whole.
        const std::size_t number = text.find_first_of("-0123456789");
        return number == std::string::npos ? text : text.substr(number);
    }
    int checkPatch(int patchIndex, const ReferenceFileSet& chartReference) const override
    {
        const int position = chartReference.position;
        // The chart row is looked up in the copied set by its position. With 10 rows, positions 0
        // to 9 find one; -1 or 10 passes null on to the checker.
        const ::ReferenceFileSet* row =
            position >= 0 && position < static_cast<int>(chart_->sets.size()) ? chart_->sets[static_cast<std::size_t>(position)].get() : nullptr;
        return checker_->checkPatch(patchIndex, row);
    }
    int checkOverall() const override { return checker_->checkOverall(); }

private:
    // Declared before checker_, so it is destroyed after it and the rows outlive the checker that
    // is handed pointers to them.
    std::unique_ptr<::ReferenceFile> chart_;
    std::unique_ptr<ToleranceChecker> checker_;
};

} // namespace

std::unique_ptr<CriterionChecker> makeChecker(const std::string& reportType, const MeasurementStatistics& statistics,
                                              const vltcore::ToleranceRecord& limits,
                                              std::unique_ptr<::ReferenceFile> chartReference)
{
    std::unique_ptr<ToleranceChecker> checker = createToleranceChecker(reportType, statistics, limits);
    // Null tells the callers to judge by the fixed rules, as ReportGenerator::evaluate and
    // criterionStatus do.
    if (!checker)
        return nullptr;
    return std::make_unique<SharedChecker>(std::move(chartReference), std::move(checker));
}

bool evaluateMeasurement(ReportGenerator& run)
{
    const ReferenceFile* reference = run.referenceSet();
    const ReferenceFile* chartReference = run.chartReferenceSet();
    const ToleranceSettings* tolerances = run.toleranceSettings();
    ZudiruvTarget* target = run.target();
    if (!reference || !chartReference || !tolerances || !target)
        return false;

    auto aim = sharedCopy(*reference);
    auto chart = sharedCopy(*chartReference);
    auto statistics = std::make_unique<MeasurementStatistics>();
    // Set before compute runs, so that the computation sees the formula of the tolerance set.
    statistics->formula = tolerances->colorDistanceFormula;
    statistics->compute(aim.get(), target, chart.get());

    EvaluationResult& result = run.evaluation();
    for (int id = 0; id < EvaluationResult::CriterionCount; ++id)
        result.statistic[static_cast<std::size_t>(id)] = criterionStatistic(*statistics, id, false);
    result.paperDifferences[0] = statistics->paperDeltaL;
    result.paperDifferences[1] = statistics->paperDeltaA;
    result.paperDifferences[2] = statistics->paperDeltaB;
    // Has to be known before the loop below: the reference row and the measured patch of index i
    // are both looked up with it, and the report values later use the same flag.
    result.columnFirst = statistics->verticalLayout;

    const std::string layout(target->File_Format, strnlen(target->File_Format, sizeof target->File_Format));
    // A second evaluation of the same run must not keep patches of the first.
    result.patches.clear();
    for (int i = 0; i < target->Number_of_Patches; ++i) {
        const ReferenceFileSet* row = reference->rowForPatch(result.columnFirst, i, layout);
        const ZudiruvData* measured = measuredPatch(*target, i, result.columnFirst);
        if (!row || !measured)
            continue;
        // A patch without an evaluated delta E is still stored with its two colours, and its delta
        // E is 0.0.
        const auto deltaE = statistics->evaluatedDeltaEByPatch.find(i);
        result.patches[i] = {{row->lab[0], row->lab[1], row->lab[2]},
                             {measured->Lab_L, measured->Lab_a, measured->Lab_b},
                             deltaE != statistics->evaluatedDeltaEByPatch.end() ? deltaE->second : 0.0};
    }

    // On a repeated evaluation the old checker is replaced first, while the statistics it reads
    // are still held by keepAlive; only the next assignment releases them. Swapping the two would
    // leave the old checker with freed statistics for a moment.
    result.checker = makeChecker(run.reportType(), *statistics, *tolerances, std::move(chart));
    // The checker reads the statistics for as long as the run lives.
    result.keepAlive = std::move(statistics);
    return true;
}

} // namespace kandrelvlt
