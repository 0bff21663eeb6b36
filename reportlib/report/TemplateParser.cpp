/*
 * Collects the values of the report by running a fixed list of tags against the ReportGenerator
 * that owns the parser. Plain tags go into one text map, mostly through store, which asks a
 * provider of the run; the last three entries fill the error, status and patch tables in bulk.
 * Each entry returns false when it has nothing to give. The fill shares state_ with the abort
 * request, and the report writer reads the tables only once succeeded_ is true.
 */
#include "report/TemplateParser.h"

#include "vltcore/ReportTexts.h"

#include <cstdlib>

namespace kandrelvlt {
namespace {

using Entry = vltcore::TagEntry<GPDFTemplateParser>;
using G = ReportGenerator;

// A tag whose provider may report no value.
#define KANDRELVLT_TAG(tag, provider) \
    Entry { tag, [](GPDFTemplateParser& p) { return p.store(tag, &G::provider); } }

} // namespace

// The owner is kept as a plain pointer and not deleted here, so it must outlive the parser's use
// of it.
GPDFTemplateParser::GPDFTemplateParser(Object* owner)
    : owner_(owner)
{
    // Counts the entries of tagList before "$TAG_ERROR_". They start with an empty text, so a
    // lookup finds them even before a fill. A new plain tag must go in front of the three table
    // entries, and this number must grow with it.
    constexpr std::size_t PlainTags = 17;
    for (std::size_t i = 0; i < PlainTags; ++i)
        tagValues_[std::string(tagList()[i].name)] = std::string();
}

GPDFTemplateParser::~GPDFTemplateParser()
{
    // The fill runs inside the run's call; it has always ended here.
    state_.abortAndWait();
}

// Null when the owner is null or of another type; each tag function checks for that before using
// the run.
ReportGenerator* GPDFTemplateParser::generator() const
{
    return dynamic_cast<ReportGenerator*>(owner_);
}

// The flag starts as true, so a provider has to clear it to report that it has no value. The tag
// then keeps its former text.
bool GPDFTemplateParser::store(const char* tag, std::string (ReportGenerator::*provider)(bool&) const)
{
    const ReportGenerator* run = generator();
    if (!run)
        return false;
    bool hasValue = true;
    std::string value = (run->*provider)(hasValue);
    if (!hasValue)
        return false;
    tagValues_[tag] = std::move(value);
    return true;
}

// The position matters twice: the fill runs the tags in this order, and the constructor takes the
// leading entries as the plain ones.
const std::array<vltcore::TagEntry<GPDFTemplateParser>, 20>& GPDFTemplateParser::tagList()
{
    static const std::array<Entry, 20> tags = {{
        KANDRELVLT_TAG("$TAG_PRINTER_NAME", printerNameText),
        KANDRELVLT_TAG("$TAG_MEDIA_NAME", mediaNameText),
        KANDRELVLT_TAG("$TAG_DATE", measurementDateText),
        KANDRELVLT_TAG("$TAG_TIME", measurementTimeText),
        KANDRELVLT_TAG("$TAG_CREATOR", creatorText),
        KANDRELVLT_TAG("$TAG_DEVICE", deviceText),
        KANDRELVLT_TAG("$TAG_REFERENCE", referenceText),
        KANDRELVLT_TAG("$TAG_MEASUREMENT", measurementText),
        KANDRELVLT_TAG("$TAG_EVALUATION", evaluationText),
        KANDRELVLT_TAG("$TAG_TOLERANCE", toleranceSetText),
        KANDRELVLT_TAG("$TAG_COLOR_DISTANCE_FORMULA", colorDistanceFormulaText),
        KANDRELVLT_TAG("$TAG_CONTROL_STRIP", controlStripText),
        {"$TAG_IMAGE_GLOBAL_PASSED",
         [](GPDFTemplateParser& p) {
             // Only verdict 1 gives GREEN here. The XML's GlobalPassed does not read this tag but
             // makes its own three-way choice from the verdict.
             const ReportGenerator* run = p.generator();
             if (!run)
                 return false;
             p.tagValues_["$TAG_IMAGE_GLOBAL_PASSED"] = run->verdict() == 1 ? "GREEN" : "RED";
             return true;
         }},
        KANDRELVLT_TAG("$TAG_NUM_PATCHES", patchCountText),
        // Stored whatever the provider's flag says.
        {"$TAG_MEAS_CONDITION",
         [](GPDFTemplateParser& p) {
             // Succeeds whenever the owner is a generator, so a condition without a value does not
             // fail the tag.
             return p.store("$TAG_MEAS_CONDITION", &G::measurementConditionText) || p.generator();
         }},
        {"$TAG_BACKING", [](GPDFTemplateParser& p) { return p.store("$TAG_BACKING", &G::backingText) || p.generator(); }},
        {"$TAG_DELTA_E_FORMULA",
         [](GPDFTemplateParser& p) {
             // Shares its provider with "$TAG_COLOR_DISTANCE_FORMULA", but stores what
             // formulaSuffix makes of the text.
             const ReportGenerator* run = p.generator();
             bool hasValue = true;
             const std::string formula = run ? run->colorDistanceFormulaText(hasValue) : std::string();
             if (!run || !hasValue)
                 return false;
             p.tagValues_["$TAG_DELTA_E_FORMULA"] = std::string(vltcore::formulaSuffix(formula));
             return true;
         }},
        {"$TAG_ERROR_", &errors},
        {"$TAG_TOL_", &tolerances},
        {"$TAG_PATCH_", &patches},
    }};
    return tags;
}

#undef KANDRELVLT_TAG

// Hands over succeeded_, which the class changes nowhere else and which
// ReportGenerator::writeReport checks before it writes.
bool GPDFTemplateParser::fillTagValues()
{
    return vltcore::fillTags(*this, state_, tagList(), succeeded_);
}

bool GPDFTemplateParser::errors(GPDFTemplateParser& p)
{
    const ReportGenerator* run = p.generator();
    if (!run)
        return false;
    // Ids 11 and 14 get no entry; the XML writer shows id 11 by its status alone.
    for (int id = 0; id < EvaluationResult::CriterionCount; ++id)
        if (id != 11 && id != 14)
            p.errorValues_[id] = run->errorValueText(id);
    return true;
}

bool GPDFTemplateParser::tolerances(GPDFTemplateParser& p)
{
    const ReportGenerator* run = p.generator();
    if (!run || p.state_.abortRequested())
        return false;
    // Must run before the copy below, which needs entry 10. Unlike the error values, id 14 is
    // included.
    for (int id = 0; id < EvaluationResult::CriterionCount; ++id)
        if (id != 11)
            p.toleranceStatus_[id] = run->criterionStatus(true, id);
    // Entry 11 is the report's gamut check; it shows what id 10 gave.
    p.toleranceStatus_[11] = p.toleranceStatus_[10];
    return true;
}

// Reads the stop request once, before the work begins; the loops below do not look at it again.
bool GPDFTemplateParser::patches(GPDFTemplateParser& p)
{
    const ReportGenerator* run = p.generator();
    if (!run || p.state_.abortRequested())
        return false;
    bool hasValue = true;
    const std::string countText = run->patchCountText(hasValue);
    if (!hasValue)
        return false;
    // A text that does not begin with a number counts as 0 and leaves the columns empty.
    const int count = std::atoi(countText.c_str());
    // Cleared first, because the values are appended: a second fill would otherwise put its rows
    // behind those of the first.
    for (std::vector<std::string>& column : p.patchColumns_)
        column.clear();
    // Every filled column gets one value for each patch, so the index in a column is the patch
    // number. Column 1 stays empty but keeps its place, so the other column numbers do not shift.
    for (int patch = 0; patch < count; ++patch)
        for (int column = 0; column < PatchColumnCount; ++column)
            if (column != 1) // the library draws no display colours
                p.patchColumns_[static_cast<std::size_t>(column)].push_back(run->patchValueText(patch, column));
    return true;
}

} // namespace kandrelvlt
