/*
 * Turns a job file into plain data for its callers. For version 4, tinyxml2 parses the bytes, and
 * each child of a "Job" element is flattened to text, checked for length and then sorted by its
 * tag. Properties collect in file order, and a target text is parsed with a header made from those
 * read so far, so the order of elements matters. An early return tells its reason in `end`. A
 * version-3 file goes straight to the device library.
 */
#include "jobcore/JobFileReader.h"

#include "kandrel/target.h"

#include <tinyxml2.h>

namespace jobcore {
namespace {

// All the text inside an element, nested elements' included, as the job's writer keeps it.
void appendText(const tinyxml2::XMLNode* node, std::string& out)
{
    // Comments inside the element are skipped: "<a>x<b>y</b>z</a>" gives "xyz".
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* text = child->ToText())
            out += text->Value();
        else if (child->ToElement())
            appendText(child, out);
    }
}

std::string textOf(const tinyxml2::XMLElement* element)
{
    std::string text;
    appendText(element, text);
    return text;
}

// Longer than any value a job holds: a name or setting is a line, a target text a few hundred keys,
// a command list a few thousand commands. Such a text is refused before anything uses it.
constexpr std::size_t MaxValueLength = 64u << 10;
constexpr std::size_t MaxBlockLength = 4u << 20;

std::size_t lengthLimitOf(std::string_view tag)
{
    // 4 MiB for a target text or command list, 64 KiB for everything else.
    return tag == "ZudiruvTarget" || tag == "CommandList" ? MaxBlockLength : MaxValueLength;
}

} // namespace

std::vector<std::string> splitCommandList(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // After a final line break start equals the size; the search then finds nothing and the loop
    // ends without an empty piece. "A\r\n\r\nB" gives "A" and "B".
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start)
            pieces.emplace_back(text.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

Version4Job readVersion4(std::string_view bytes, const Version4Rules& rules)
{
    Version4Job job;
    // Line breaks separate target keys and commands, so whitespace must not be collapsed.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return job;

    for (const tinyxml2::XMLElement* root = document.FirstChildElement("Job"); root;
         root = root->NextSiblingElement("Job")) {
        for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const std::string_view tag = child->Name();
            std::string text = textOf(child);
            if (text.size() > lengthLimitOf(tag)) {
                // A fresh result is returned, so nothing read before the long text reaches the
                // caller.
                Version4Job refused;
                refused.end = Version4Job::End::ValueTooLong;
                return refused;
            }
            if (tag == "Type") {
                if (!rules.acceptType(text)) {
                    job.end = Version4Job::End::TypeRefused;
                    return job;
                }
                // Replaces an earlier "Type" in place, whereas other repeated names are appended
                // below.
                setValue(job.properties, "Type", text);
                job.type = std::move(text);
            } else if (tag == "ZudiruvTarget") {
                if (text.empty()) {
                    job.end = Version4Job::End::EmptyTarget;
                    return job;
                }
                // Properties that follow this element in the file are not in the header.
                ParsedTarget parsed = parseTargetText(rules.header ? rules.header(job.properties) : std::string(), text);
                job.target = std::move(parsed.record);
                job.targetParsed = parsed.parsed;
                // The system's fault, not the job's: no caller takes the library's defaults for it.
                if (!parsed.failure.empty()) {
                    job.end = Version4Job::End::TargetUnread;
                    job.failure = std::move(parsed.failure);
                    return job;
                }
                // Without this rule a refused target does not stop the reading; targetParsed then
                // tells the caller.
                if (rules.refusedTargetEnds && (!job.target || !parsed.parsed)) {
                    job.end = Version4Job::End::TargetRefused;
                    return job;
                }
            } else if (tag == "CommandList") {
                if (!text.empty()) {
                    // Several lists are joined in file order. An empty element leaves commandList
                    // unset.
                    if (!job.commandList)
                        job.commandList.emplace();
                    for (std::string& command : splitCommandList(text))
                        job.commandList->push_back(std::move(command));
                }
            } else if (tag == "CloudSettings" && rules.cloudSettingsApart) {
                if (!text.empty())
                    job.cloudSettings = std::move(text);
            } else {
                // The tag is copied because its view points into the document, which ends with
                // this function.
                job.properties.emplace_back(std::string(tag), std::move(text));
            }
        }
    }
    // Also reached when the document has no "Job" element; the result is then empty.
    job.end = Version4Job::End::Read;
    return job;
}

ParsedTarget readVersion3(const std::string& path)
{
    ParsedTarget result;
    result.record = makeEmptyTargetRecord();
    if (!result.record)
        return result;
    result.parsed = Zudiruv_ParseFile(result.record.get(), path.c_str()) != 0;
    // Done after a failed parse too, so the record never carries rows.
    releaseRows(*result.record);
    return result;
}

} // namespace jobcore
