/*
 * Reads a tolerance set from XML into a ToleranceRecord and writes one back. readToleranceFile
 * loads the bytes and hands them to readToleranceXml, which finds the settings element, then takes
 * the report types, the formula and the thresholds in that order. Reader and writer both walk
 * ThresholdKeys, so a key added to that table is read and written without a change here. Only a
 * value that is refused yields a reason; other failures just return false.
 */
#include "vltcore/ToleranceFile.h"

#include "vltcore/NumberText.h"
#include "vltcore/XmlText.h"

#include <tinyxml2.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

namespace vltcore {
namespace {

using tinyxml2::XMLElement;

// GetText gives null for an element without text; the empty string lets callers build strings and
// views from the result.
const char* textOf(const XMLElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

// Depth-first, document order, the element itself excluded.
const XMLElement* firstDescendant(const tinyxml2::XMLNode* node, const char* name)
{
    for (const XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::string_view(child->Name()) == name)
            return child;
        if (const XMLElement* found = firstDescendant(child, name))
            return found;
    }
    return nullptr;
}

// Repeated types collapse in the set. Without anyDepth only direct children of the parent are
// looked at.
void collectReportTypes(const XMLElement* parent, bool anyDepth, std::set<std::string>& into)
{
    for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::string_view(child->Name()) == "reportType")
            into.insert(textOf(child));
        if (anyDepth)
            collectReportTypes(child, true, into);
    }
}

// The text must already be escaped by the caller; it is written as it stands.
void appendElement(std::string& out, std::string_view name, std::string_view escapedText)
{
    out.append("  <").append(name).append(">").append(escapedText).append("</").append(name).append(">\n");
}

} // namespace

// The record is filled as the text is read. When a later key is refused, the types, the formula
// and earlier thresholds are already stored, so use the record only after a true result.
bool readToleranceXml(std::string_view text, ToleranceRecord& record, ToleranceReading reading, std::string* refusal)
{
    // White space is preserved, so a report type keeps its blanks and is later compared with them.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return false;

    const bool strict = reading == ToleranceReading::Strict;
    const XMLElement* settings = nullptr;
    if (strict) {
        if (const XMLElement* top = document.RootElement())
            settings = top->FirstChildElement("settings");
    } else {
        // Emptied only after the text has parsed, which keeps the record unchanged on an XML
        // error.
        record.reportTypes.clear();
        settings = firstDescendant(&document, "settings");
    }
    if (!settings)
        return false;

    collectReportTypes(settings, !strict, record.reportTypes);
    if (strict && record.reportTypes.empty())
        return false;

    // Each key stands once: with two copies the verdict would follow whichever a reader takes.
    const auto refuse = [refusal](std::string_view key, std::string_view why) {
        if (refusal)
            *refusal = std::string(key) + std::string(why);
        return false;
    };
    const XMLElement* formula = settings->FirstChildElement("colorDistanceFormula");
    if (!formula)
        return false;
    if (formula->NextSiblingElement("colorDistanceFormula"))
        return refuse("colorDistanceFormula", " is given twice");
    // A formula text that does not start with a number leaves the record's code as it was.
    if (const auto code = scanInt(textOf(formula)))
        record.colorDistanceFormula = *code;

    for (const ThresholdKey& key : ThresholdKeys) {
        const std::string name(key.name);
        const XMLElement* element = settings->FirstChildElement(name.c_str());
        if (!element)
            continue; // a missing limit keeps the creator's value
        if (element->NextSiblingElement(name.c_str()))
            return refuse(name, " is given twice");
        // No limit is judged against a value that is not one number: an empty element would keep
        // the creator's 1000, scanf would read "0,8" as 0 and "abc" as nothing.
        const std::string_view value = textOf(element);
        if (value.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos)
            return refuse(name, " is empty");
        // Quotes at most 40 characters of the value, so that a long text cannot swamp the message.
        const std::string shown = ": \"" + std::string(value.substr(0, 40)) + "\"";
        const std::optional<double> number = wholeNumber(value);
        if (!number)
            return refuse(name, shown + " is not a number");
        // Beyond single precision a limit would read as infinity and pass everything.
        const float limit = static_cast<float>(*number);
        // Single precision ends near 3.4e38, so "1e39" is a finite double but is refused here.
        if (!std::isfinite(limit))
            return refuse(name, shown + " is out of range");
        record.*key.field = limit;
    }
    return true;
}

// Binary mode hands the bytes to the parser unaltered. The refusal is written only when the parser
// gave a reason, so the caller's string otherwise keeps its content.
bool readToleranceFile(const std::string& path, ToleranceRecord& record, ToleranceReading reading, std::string* refusal)
{
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A read error would otherwise pass for a file that merely ends early.
        if (file.bad())
            return false;
        std::string why;
        if (readToleranceXml(text, record, reading, &why))
            return true;
        // A path without a slash is named whole, because npos + 1 is 0. A message reads: Tolerance
        // set "A.xml", averageTotalError: "0,8" is not a number.
        if (refusal && !why.empty())
            *refusal = "Tolerance set \"" + path.substr(path.find_last_of('/') + 1) + "\", " + why + ".";
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

std::string writeToleranceXml(const ToleranceRecord& record)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"7\">\n"
        " <settings class_id=\"0\" tracking_level=\"0\" version=\"1\">\n";
    // The set iterates in sorted order, so equal sets give the same text whatever order they were
    // filled in.
    for (const std::string& type : record.reportTypes) {
        appendElement(out, "reportType", escapeXmlText(type));
    }
    appendElement(out, "colorDistanceFormula", std::to_string(record.colorDistanceFormula));
    for (const ThresholdKey& key : ThresholdKeys)
        appendElement(out, key.name, formatFixed(static_cast<double>(record.*key.field), 2));
    out += " </settings>\n</boost_serialization>\n";
    return out;
}

} // namespace vltcore
