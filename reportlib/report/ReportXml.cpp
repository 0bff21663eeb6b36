// The output-control report XML, written beside the measurement.
#include "report/ReportGenerator.h"

#include "evaluationcore/TextUtil.h"

#include "report/TemplateParser.h"
#include "vltcore/NumberText.h"
#include "vltcore/XmlText.h"

#include <tinyxml2.h>

#include <array>
#include <cstdio>
#include <map>

namespace kandrelvlt {
namespace {

using tinyxml2::XMLElement;

// Built once, on the first call. The transparent comparator std::less<> lets statusText search
// with a string_view without first making a std::string.
const std::map<std::string, std::string, std::less<>>& statusTexts()
{
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"GREEN", "Passed"},
        {"RED", "Not Passed"},
        {"YELLOW", "Passed , above average"},
        {"GRAY", "Not calculated"},
    };
    return texts;
}

// Keys match exactly, case included: "GREEN" gives "Passed", "Green" gives an empty string, as
// does every other key that is not in the map.
std::string statusText(std::string_view key)
{
    const auto& texts = statusTexts();
    const auto found = texts.find(key);
    return found == texts.end() ? std::string() : found->second;
}

// Ties a criterion id, the key into the parser's error and status maps, to the name of its XML
// element.
struct CriterionElement {
    int id;
    const char* name;
};

// The order here is the order of the elements in the report. Ids 9, 10, 14 and 20 have no element.
// The array size must follow the list: with fewer entries than 18, the rest would have id 0 and a
// null name.
constexpr std::array<CriterionElement, 18> Criteria = {{
    {0, "AverageTotal"}, {1, "MaximumTotal"}, {2, "AverageGrayscale"}, {3, "AverageGrayscaleC"},
    {4, "Media"}, {5, "Primaries"}, {6, "PrimariesH"}, {7, "AverageAllPatches"}, {8, "Quantile95"},
    {11, "Gamutcheck"}, {12, "Grayscale"}, {13, "IdeSpecialgray"}, {15, "AverageWDeltaLstar"},
    {16, "MaximumWDeltaLstar"}, {17, "AverageWDeltaCh"}, {18, "MaximumWDeltaCh"}, {19, "G7CMYSolids"},
    {21, "G7KSolids"},
}};

constexpr std::array<CriterionElement, 22> Fogra2022Criteria = {{
    {22, "FograPSD2022-CP-Substrate"}, {23, "FograPSD2022-CP-MaximumTotal"}, {24, "FograPSD2022-CP-AverageTotal"},
    {25, "FograPSD2022-CP-MaximumGrayscale"}, {26, "FograPSD2022-CP-AverageGrayscale"},
    {27, "FograPSD2022-CP-PrimariesH"}, {28, "FograPSD2022-CP-Primaries"}, {29, "FograPSD2022-VP-Substrate"},
    {30, "FograPSD2022-VP-AverageNoBoundaryColors"}, {31, "FograPSD2022-VP-Quantile95NoBoundaryColors"},
    {32, "FograPSD2022-VP-MaximumGrayscale"}, {33, "FograPSD2022-VP-AverageGrayscale"},
    {34, "FograPSD2022-MA-Substrate"}, {35, "FograPSD2022-MA-MaximumTotal"}, {36, "FograPSD2022-MA-AverageTotal"},
    {37, "FograPSD2022-MA-Quantile95"}, {38, "FograPSD2022-MA-MaximumGrayscale"},
    {39, "FograPSD2022-MR-AverageTotal"}, {40, "FograPSD2022-MR-Quantile95"},
    {41, "FograPSD2022-MR-MaximumGrayscale"}, {42, "FograPSD2022-MR-Whitepoint"},
    {43, "FograPSD2022-MR-Blackpoint"},
}};

// Owns the XML tree. The element pointers that add and root hand out belong to document_ and are
// valid only as long as this object lives.
class ReportDocument {
public:
    // The first argument turns entity processing on, so characters such as & and < in names and
    // values are escaped when the tree is printed.
    ReportDocument()
        : document_(true, tinyxml2::PRESERVE_WHITESPACE)
    {
        // The declaration has to be inserted before the root element, as it must open the
        // document. The printer adds the surrounding question marks and brackets.
        document_.InsertEndChild(document_.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
        root_ = document_.NewElement("vltReport");
        document_.InsertEndChild(root_);
    }

    // Appends at the end of the parent, so the order of calls is the order in the file. A null
    // text leaves the element free for attributes, children or a later text; a pointer to an empty
    // string still sets a text.
    XMLElement* add(XMLElement* parent, const char* name, const std::string* text = nullptr)
    {
        XMLElement* element = document_.NewElement(name);
        if (text)
            element->SetText(vltcore::validUtf8(*text).c_str());
        parent->InsertEndChild(element);
        return element;
    }
    XMLElement* root() { return root_; }

    std::string text()
    {
        tinyxml2::XMLPrinter printer; // one element a line, nested ones indented
        document_.Print(&printer);
        // CStrSize counts the closing zero byte, so a text of 100 characters reports 101 and 100
        // are copied.
        return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    }

private:
    tinyxml2::XMLDocument document_;
    XMLElement* root_;
};

} // namespace

// Needs a completed fill: without one it returns false and reports nothing, while a failed write
// is also reported.
bool ReportGenerator::writeReport()
{
    if (!parser_->succeeded())
        return false;
    // The suffix is appended, not exchanged: "run.txt" gives "run.txt.xml".
    if (writeReportXml(measurementPath_ + ".xml"))
        return true;
    report("Report file could not be written");
    return false;
}

// Builds the whole tree in memory from the parser's values and the run's own data, and touches the
// disk only in the last statement.
bool ReportGenerator::writeReportXml(const std::string& path)
{
    const GPDFTemplateParser& parser = *parser_;
    const auto& tags = parser.tagValues();
    // Gives a pointer into the parser's map, or null when the tag has no entry, so that a missing
    // tag can be told from an empty one.
    auto tag = [&](const char* name) -> const std::string* {
        const auto found = tags.find(name);
        return found == tags.end() ? nullptr : &found->second;
    };
    ReportDocument doc;
    XMLElement* root = doc.root();

    // Verdict 1 gives "Passed", 3 gives "Not Passed", and any other value takes the YELLOW text.
    const std::string global = statusText(verdict_ == 1 ? "GREEN" : verdict_ == 3 ? "RED" : "YELLOW");
    doc.add(root, "GlobalPassed", &global);
    // Leaves the element out only when the tag has no entry; an empty value still writes the
    // element.
    auto optional = [&](const char* element, const char* tagName) {
        if (const std::string* value = tag(tagName))
            doc.add(root, element, value);
    };
    optional("MeasurementName", "$TAG_MEASUREMENT");
    optional("Printer", "$TAG_PRINTER_NAME");
    optional("Creator", "$TAG_CREATOR");
    optional("Media", "$TAG_MEDIA_NAME");
    // The T stands between the two parts even when one is missing or empty.
    const std::string dateTime = (tag("$TAG_DATE") ? *tag("$TAG_DATE") : "") + "T" + (tag("$TAG_TIME") ? *tag("$TAG_TIME") : "");
    doc.add(root, "DateTime", &dateTime);
    optional("MeasurementDevice", "$TAG_DEVICE");
    const std::string type = reportType();
    doc.add(root, "ReportType", &type);
    optional("ColorDistanceFormula", "$TAG_COLOR_DISTANCE_FORMULA");
    optional("ToleranceSet", "$TAG_TOLERANCE");

    // Writes one criterion: the status as an attribute, the statistic as the text. An id without a
    // status still gets the attribute, with an empty value.
    auto criterion = [&](const CriterionElement& c) {
        const auto status = parser.toleranceStatus().find(c.id);
        const std::string statusKey = status == parser.toleranceStatus().end() ? std::string() : status->second;
        // The parser stores no error value for id 11, so the status itself becomes the element's
        // text and there is no attribute.
        if (c.id == 11) {
            const std::string text = statusText(statusKey);
            doc.add(root, c.name, &text);
            return;
        }
        XMLElement* element = doc.add(root, c.name);
        element->SetAttribute("WithinTolerance", statusText(statusKey).c_str());
        const auto value = parser.errorValues().find(c.id);
        const std::string text = value == parser.errorValues().end() ? std::string() : value->second;
        // A statistic that was not computed has no text.
        if (vltcore::scanDouble(text) != -1.0)
            element->SetText(vltcore::validUtf8(text).c_str());
    };
    for (const CriterionElement& c : Criteria)
        criterion(c);
    for (const CriterionElement& c : Fogra2022Criteria)
        criterion(c);

    XMLElement* measurements = doc.add(root, "Measurements");
    const auto& columns = parser.patchColumns();
    // Stops at the shorter of the two sets: 100 patches against 96 reference rows give 96
    // measurements. Without a reference set the count is 0 and Measurements stays empty.
    const int count = std::min(target_->Number_of_Patches, referenceSet_ ? referenceSet_->rowCount() : 0);
    // A patch past the end of its column reads as empty. The column index is not checked and must
    // lie in 0 to PatchColumnCount - 1.
    auto cell = [&](int column, int patch) {
        const auto& values = columns[static_cast<std::size_t>(column)];
        return patch < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(patch)] : std::string();
    };
    // These numbers are the column indexes under which GPDFTemplateParser::patches stored the
    // values, so both places must change together.
    static constexpr std::array<std::pair<const char*, int>, 6> LabColumns = {
        {{"Ref_L", 2}, {"Ref_a", 3}, {"Ref_b", 4}, {"L", 5}, {"a", 6}, {"b", 7}}};
    for (int patch = 0; patch < count; ++patch) {
        XMLElement* measurement = doc.add(measurements, "Measurement");
        measurement->SetAttribute("Name", vltcore::validUtf8(cell(0, patch)).c_str());
        for (const auto& [name, column] : LabColumns) {
            const std::string value = cell(column, patch);
            doc.add(measurement, name, &value);
        }
        // The spectrum comes from the run directly, by patch index, not from the parser's columns.
        const std::string spectral = spectralText(patch);
        doc.add(measurement, "Spectral", &spectral);
        const std::string deltaE = cell(8, patch);
        doc.add(measurement, "DeltaE", &deltaE);
        // Column 9 holds a status key such as "RED", which is turned into its wording here.
        const std::string within = statusText(cell(9, patch));
        doc.add(measurement, "WithinTolerance", &within);
    }
    return textutil::writeFileAtomically(path, doc.text());
}

} // namespace kandrelvlt
