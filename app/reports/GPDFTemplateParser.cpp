/*
 * Collects the values for the tags of a report template from the object that owns the parser.
 * tagList pairs each tag with a handler, and fillTagValues passes that list on together with the
 * parser and its state. The handlers reach the measurement, job and tolerance data through
 * source(); single texts go into tagValues_, while criteria and patches go into members of their
 * own. A handler returns false when the data it needs is not there.
 */
#include "reports/GPDFTemplateParser.h"

#include "foundation/VersionTexts.h"
#include "jobs/Job.h"
#include "reports/QcReportSource.h"
#include "reports/ToleranceSettings.h"
#include "vltcore/ReportTexts.h"

namespace {

using Entry = vltcore::TagEntry<GPDFTemplateParser>;

// A string_view need not end in a zero byte, so its length is passed along.
QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Goes through std::string and back; both conversions use UTF-8, so names with other letters
// survive.
QString shortened(const QString& value, std::string_view word, bool dropRefSuffix)
{
    return QString::fromStdString(vltcore::shortenStoredName(value.toStdString(), word, dropRefSuffix));
}

QString formulaText(const ToleranceSettings& settings)
{
    return fromStd(vltcore::reportFormulaText(settings.colorDistanceFormula));
}

} // namespace

// The owner is kept as a plain QObject, and source() tests on each use whether it can supply
// report data.
GPDFTemplateParser::GPDFTemplateParser(QObject* owner)
    : owner_(owner)
{
}

// The order matters: the 23 tags with a single text come first and the three for criteria and
// patches last, because resetTagValues goes by position. The static local is set up once, even if
// several threads make the first call.
const std::array<vltcore::TagEntry<GPDFTemplateParser>, 26>& GPDFTemplateParser::tagList()
{
    // Constant data, built on first use: no start-up order to get wrong.
    static const std::array<Entry, 26> tags = {{
        {"$TAG_PRINTER_NAME", &printerName},
        {"$TAG_MEDIA_NAME", &mediaName},
        {"$TAG_DATE", &date},
        {"$TAG_TIME", &time},
        {"$TAG_DEVICE", &device},
        {"$TAG_REFERENCE", &reference},
        {"$TAG_MEASUREMENT", &measurement},
        {"$TAG_EVALUATION", &evaluation},
        {"$TAG_TOLERANCE", &tolerance},
        {"$TAG_COLOR_DISTANCE_FORMULA", &colorDistanceFormula},
        {"$TAG_CONTROL_STRIP", &controlStrip},
        {"$TAG_IMAGE_GLOBAL_PASSED", &globalPassed},
        {"$TAG_NUM_PATCHES", &patchCount},
        {"$TAG_TESSORA", &programVersion},
        {"$TAG_MEAS_CONDITION", &measurementCondition},
        {"$TAG_BACKING", &backing},
        {"$TAG_DELTA_E_FORMULA", &deltaEFormula},
        // Fixed test values that no template field reads.
        {"$TAG_NAME1", [](GPDFTemplateParser& p) { p.tagValues_["$TAG_NAME1"] = QStringLiteral("TestPDFReport_1"); return true; }},
        {"$TAG_NAME2", [](GPDFTemplateParser& p) { p.tagValues_["$TAG_NAME2"] = QStringLiteral("TestPDFReport_2"); return true; }},
        {"$TAG_VALUE1", [](GPDFTemplateParser& p) { p.tagValues_["$TAG_VALUE1"] = QStringLiteral("11"); return true; }},
        {"$TAG_VALUE2", [](GPDFTemplateParser& p) { p.tagValues_["$TAG_VALUE2"] = QStringLiteral("120"); return true; }},
        {"$TAG_IMAGE1", [](GPDFTemplateParser& p) { p.tagValues_["$TAG_IMAGE1"] = QStringLiteral("VLTRe1.GIF"); return true; }},
        {"$TAG_IMAGE2", [](GPDFTemplateParser& p) { p.tagValues_["$TAG_IMAGE2"] = QStringLiteral("VLT%20Re2.GIF"); return true; }},
        {"$TAG_ERROR_", &errors},
        {"$TAG_TOL_", &tolerances},
        {"$TAG_PATCH_", &patches},
    }};
    return tags;
}

// Text handlers write nothing when they return false, so without this reset a failed tag would
// keep its value from an earlier fill.
void GPDFTemplateParser::resetTagValues()
{
    // Must equal the number of entries before "$TAG_ERROR_". A new text tag belongs in front of
    // that entry and raises both this number and the array size. The last three are left out
    // because their handlers do not write to tagValues_.
    constexpr int PlainTags = 23;
    for (int i = 0; i < PlainTags; ++i)
        tagValues_[fromStd(tagList()[static_cast<std::size_t>(i)].name)] = QString();
}

void GPDFTemplateParser::fillTagValues()
{
    // The handlers are static and get the parser as their argument, so the object itself goes
    // along with the list.
    vltcore::fillTags(*this, state_, tagList(), succeeded_);
}

// Gives null for a missing owner and for one that is no QcReportSource, so each caller has to test
// the result. The cast reads the owner, which must therefore still be alive.
QcReportSource* GPDFTemplateParser::source() const
{
    return dynamic_cast<QcReportSource*>(owner_);
}

// Copies one job property into a tag. A property that cannot be read makes a required tag fail
// with nothing stored; if it is not required, the tag is set all the same and the handler carries
// on.
bool GPDFTemplateParser::storeJobValue(const char* tag, const char* property, bool required)
{
    QcReportSource* owner = source();
    const Job* job = owner ? owner->currentJob() : nullptr;
    if (!job)
        return false;
    QString value;
    if (!job->getValue(QString::fromLatin1(property), value) && required)
        return false;
    tagValues_[QString::fromLatin1(tag)] = value;
    return true;
}

bool GPDFTemplateParser::storeGetter(const char* tag, QString (QcReportSource::*getter)(bool&))
{
    QcReportSource* owner = source();
    if (!owner)
        return false;
    // Starts as false, so a getter that never sets it counts as failed and the tag is left alone.
    bool ok = false;
    const QString value = (owner->*getter)(ok);
    if (!ok)
        return false;
    tagValues_[QString::fromLatin1(tag)] = value;
    return true;
}

// Printer and media names are required: without the property the handler fails and does not store
// an empty name.
bool GPDFTemplateParser::printerName(GPDFTemplateParser& p)
{
    return p.storeJobValue("$TAG_PRINTER_NAME", "VLTPrinter", true);
}

bool GPDFTemplateParser::mediaName(GPDFTemplateParser& p)
{
    return p.storeJobValue("$TAG_MEDIA_NAME", "VLTMedia", true);
}

bool GPDFTemplateParser::date(GPDFTemplateParser& p)
{
    return p.storeGetter("$TAG_DATE", &QcReportSource::getMeasurementDate);
}

bool GPDFTemplateParser::time(GPDFTemplateParser& p)
{
    return p.storeGetter("$TAG_TIME", &QcReportSource::getMeasurementTime);
}

bool GPDFTemplateParser::device(GPDFTemplateParser& p)
{
    return p.storeGetter("$TAG_DEVICE", &QcReportSource::getMeasurementDevice);
}

bool GPDFTemplateParser::reference(GPDFTemplateParser& p)
{
    // Puts the name as stored in the job under the tag first; the lines below then replace it with
    // its shortened form.
    if (!p.storeJobValue("$TAG_REFERENCE", "VLTReferenceFile", false))
        return false;
    QString& value = p.tagValues_["$TAG_REFERENCE"];
    value = shortened(value, "VLTReferences", false);
    return true;
}

// Does not use storeGetter, because the name is stored and true returned whatever ok says.
bool GPDFTemplateParser::measurement(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    bool ok = false;
    p.tagValues_["$TAG_MEASUREMENT"] = owner->getMeasurementName(ok);
    return true;
}

bool GPDFTemplateParser::evaluation(GPDFTemplateParser& p)
{
    if (!p.storeJobValue("$TAG_EVALUATION", "VLTMediaType", false))
        return false;
    // The job holds a media type, which is swapped here for the text that evaluationText gives for
    // it.
    QString& value = p.tagValues_["$TAG_EVALUATION"];
    value = fromStd(vltcore::evaluationText(value.toStdString()));
    return true;
}

bool GPDFTemplateParser::tolerance(GPDFTemplateParser& p)
{
    if (!p.storeJobValue("$TAG_TOLERANCE", "VLTSettingsFile", false))
        return false;
    QString& value = p.tagValues_["$TAG_TOLERANCE"];
    value = shortened(value, "Tolerances", false);
    return true;
}

// Gives the whole formula text; deltaEFormula starts from the same text but keeps only what
// formulaSuffix returns. Both fail without tolerance settings.
bool GPDFTemplateParser::colorDistanceFormula(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    const ToleranceSettings* settings = owner ? owner->currentToleranceSettings() : nullptr;
    if (!settings)
        return false;
    p.tagValues_["$TAG_COLOR_DISTANCE_FORMULA"] = formulaText(*settings);
    return true;
}

bool GPDFTemplateParser::controlStrip(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    const Job* job = owner ? owner->currentJob() : nullptr;
    if (!job || !job->target)
        return false;
    // The name sits in a fixed char array. qstrnlen stops at its size, so a name that fills the
    // array without a closing zero is not read past the end. This relies on the member being an
    // array, since sizeof a pointer would give the wrong limit.
    const QString stored = QString::fromUtf8(job->target->Reference_File_Name,
                                                  qstrnlen(job->target->Reference_File_Name, sizeof job->target->Reference_File_Name));
    p.tagValues_["$TAG_CONTROL_STRIP"] = shortened(stored, "References", true);
    return true;
}

bool GPDFTemplateParser::globalPassed(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    // Only a verdict of 1 is green; any other number shows as red.
    p.tagValues_["$TAG_IMAGE_GLOBAL_PASSED"] = owner->overallVerdict() == 1 ? QStringLiteral("GREEN") : QStringLiteral("RED");
    return true;
}

bool GPDFTemplateParser::patchCount(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    p.tagValues_["$TAG_NUM_PATCHES"] = QString::number(owner->patchCount());
    return true;
}

bool GPDFTemplateParser::programVersion(GPDFTemplateParser& p)
{
    // The leading colons are needed: inside the class the plain name means this static handler,
    // which takes an argument, and not the global function.
    p.tagValues_["$TAG_TESSORA"] = ::programVersion();
    return true;
}

bool GPDFTemplateParser::measurementCondition(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    p.tagValues_["$TAG_MEAS_CONDITION"] = owner->measurementCondition();
    return true;
}

bool GPDFTemplateParser::backing(GPDFTemplateParser& p)
{
    // The text is fixed, yet the tag still fails without a report source, like the other
    // measurement tags.
    if (!p.source())
        return false;
    p.tagValues_["$TAG_BACKING"] = QStringLiteral("White Backing");
    return true;
}

bool GPDFTemplateParser::deltaEFormula(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    const ToleranceSettings* settings = owner ? owner->currentToleranceSettings() : nullptr;
    if (!settings)
        return false;
    p.tagValues_["$TAG_DELTA_E_FORMULA"] = fromStd(vltcore::formulaSuffix(vltcore::reportFormulaText(settings->colorDistanceFormula)));
    return true;
}

// The three long handlers also stop between criteria and between patches, so that an owner
// being destroyed waits for one getter at most.
bool GPDFTemplateParser::errors(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    // Entries 11 and 14 are not asked for and keep what they held. A stop partway leaves the lower
    // entries new and the rest as they were.
    for (int id = 0; id < CriterionCount; ++id) {
        if (id == 11 || id == 14)
            continue;
        if (p.aborted())
            return false;
        p.errorValues_[id] = owner->getErrorValue(id);
    }
    return true;
}

bool GPDFTemplateParser::tolerances(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    for (int id = 0; id < CriterionCount; ++id) {
        // Not asked for from the owner: entry 11 is copied from 10 after the loop, when 10 has
        // been read. A stop before that leaves 11 unchanged.
        if (id == 11)
            continue;
        if (p.aborted())
            return false;
        p.toleranceStatus_[id] = owner->getToleranceValue(QcReportSource::ToleranceText::Status, id);
        p.toleranceLimits_[id] = owner->getToleranceValue(QcReportSource::ToleranceText::Limit, id);
    }
    // Entry 11 is the template's gamut check; it shows what id 10 gave.
    p.toleranceStatus_[11] = p.toleranceStatus_[10];
    p.toleranceLimits_[11] = p.toleranceLimits_[10];
    return true;
}

bool GPDFTemplateParser::patches(GPDFTemplateParser& p)
{
    QcReportSource* owner = p.source();
    if (!owner)
        return false;
    // Each fill starts from empty columns: the report splits one set of rows in two.
    for (QStringList& column : p.patchColumns_)
        column.clear();
    // Read once, so the number of rows stays fixed for the whole fill.
    const int count = owner->patchCount();
    for (int patch = 0; patch < count; ++patch) {
        // Tested between patches and not between columns, so that after a stop all columns still
        // have the same length and their entries line up by row.
        if (p.aborted())
            return false;
        for (int column = 0; column < PatchColumnCount; ++column)
            p.patchColumns_[static_cast<std::size_t>(column)].append(owner->getPatchValue(patch, column));
    }
    // With no patches the columns stay empty and the handler still returns true.
    return true;
}
