/*
 * Splits the text of a tag-delimited parameter file into lines, picks one module's checksum and
 * blocks out of them, and appends blocks or copied passages to the text of a new file. Readers and
 * writers get their tags from SectionTag and ToggleClosingTag, so both sides agree on the
 * spelling. The functions keep no state between calls: readers work on the line vector made by
 * ParameterLinesOf, writers append to a string that the caller owns.
 */
#include "control/ParameterFile.h"

#include "util/Utf8Files.h"

#include <cstdio>
#include <memory>

namespace kandrel {

namespace {

constexpr std::string_view kVersionOpen = "<ini_version>";
constexpr std::string_view kVersionClose = "</ini_version>";

bool Has(std::string_view line, std::string_view part)
{
    return line.find(part) != std::string_view::npos;
}

// The blocks of a section's content, in file order.
struct BlockSlot {
    // The part is the suffix given to SectionTag; the member pointer names the text it fills, so
    // one loop can serve the seven blocks.
    std::string_view part;
    std::string ParameterSections::*text;
};
constexpr BlockSlot kBlocks[] = {
    {"c1", &ParameterSections::c1}, {"c7", &ParameterSections::c7}, {"c9", &ParameterSections::c9},
    {"x3", &ParameterSections::x3}, {"x4", &ParameterSections::x4}, {"ec", &ParameterSections::ec},
    {"bp", &ParameterSections::bp},
};

} // namespace

// CR LF needs no special case: in "a\r\nb" the cut after CR leaves "\nb", whose first line is
// empty and is dropped. A line containing "<!--" is dropped whole, including text beside the
// comment.
std::vector<std::string> ParameterLinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        if (!line.empty() && !Has(line, "<!--"))
            lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> ReadParameterLines(const char* path, bool* opened)
{
    // The file closes itself on every return; unique_ptr does not call fclose for a null pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileUtf8(path, "rb"), std::fclose);
    // An empty result can mean a missing file or a file without usable lines; this flag tells the
    // two apart.
    if (opened)
        *opened = file != nullptr;
    if (!file)
        return {};
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, n);
    return ParameterLinesOf(text);
}

std::string ToggleClosingTag(std::string_view tag)
{
    std::string out(tag);
    const std::size_t open = out.find('<');
    if (open == std::string::npos)
        return out;
    // The bounds test covers a text that ends in '<', which then just gets a '/' appended. Only
    // the first '<' is looked at.
    if (open + 1 < out.size() && out[open + 1] == '/')
        out.erase(open + 1, 1);
    else
        out.insert(open + 1, 1, '/');
    return out;
}

std::string SectionTag(std::string_view module, std::string_view part)
{
    std::string tag = "<ini_section_";
    tag += module;
    if (!part.empty()) {
        tag += '_';
        tag += part;
    }
    // The closing '>' keeps substring matches exact: "<ini_section_12>" is found neither in
    // "<ini_section_123>" nor in "<ini_section_12_crc>".
    tag += '>';
    return tag;
}

// Works in two passes: the first checks the tags of the whole file and picks up the version, the
// second looks for the checksum of this module. The outputs are set before the first return, so
// they never keep a caller's old text.
int ReadParameterFileChecksum(const std::vector<std::string>& lines, std::string_view module,
                              std::string& checksum, std::string& version)
{
    checksum = "nocrc";
    version.clear();
    if (module.size() >= kMaxModuleNumber)
        return 3;
    // Counts lines with opening and closing tags. "<ini_" does not occur inside "</ini_", so a
    // line with both leaves the balance unchanged. Names and order of the tags are not compared.
    int balance = 0;
    bool versionBlock = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Has(lines[i], "<ini_"))
            ++balance;
        if (Has(lines[i], "</ini_"))
            --balance;
        if (Has(lines[i], kVersionOpen)) {
            versionBlock = true;
            // A closing tag directly after the opening one means an empty version block, and the
            // version stays empty.
            if (i + 1 < lines.size() && !Has(lines[i + 1], kVersionClose))
                version = lines[i + 1].substr(0, 8);
        }
    }
    if (balance != 0 || !versionBlock)
        return -1;
    const std::string open = SectionTag(module, "crc");
    const std::string close = ToggleClosingTag(open);
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty vector.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // The value must stand on the line right after the opening tag and have at least five
        // characters; "A12F9 x" yields "A12F9". An empty block has its closing tag there and is
        // passed over.
        if (Has(lines[i], open) && !Has(lines[i + 1], close) && lines[i + 1].size() >= 5) {
            checksum = lines[i + 1].substr(0, 5);
            return 0;
        }
    }
    return -2;
}

// Walks the lines once with three pieces of state: inside the header, inside the content, and the
// block now open. Tag lines switch the state and are not collected. A result of 0 tells the
// callers that the module has no usable data.
int ReadParameterSections(const std::vector<std::string>& lines, std::string_view module, ParameterSections& out)
{
    out = {};
    const std::string headerOpen = SectionTag(module, "header");
    const std::string headerClose = ToggleClosingTag(headerOpen);
    const std::string contentOpen = SectionTag(module, "content");
    const std::string contentClose = ToggleClosingTag(contentOpen);
    std::string* block = nullptr;
    std::string blockClose;
    bool inHeader = false;
    bool inContent = false;
    int collected = 0;
    for (const std::string& line : lines) {
        if (Has(line, headerClose)) {
            inHeader = false;
            continue;
        }
        if (Has(line, headerOpen)) {
            inHeader = true;
            out.header = "\r";
            continue;
        }
        if (Has(line, contentClose)) {
            inContent = false;
            // Ends a block whose own closing tag is absent, so later lines cannot run into it.
            block = nullptr;
            continue;
        }
        if (Has(line, contentOpen)) {
            inContent = true;
            continue;
        }
        if (inContent) {
            if (block && Has(line, blockClose)) {
                block = nullptr;
                continue;
            }
            bool opened = false;
            for (const BlockSlot& slot : kBlocks) {
                const std::string open = SectionTag(module, slot.part);
                if (Has(line, open)) {
                    // An opening tag also ends the block before it, and a repeated block starts
                    // afresh instead of growing.
                    block = &(out.*slot.text);
                    *block = "\r";
                    blockClose = ToggleClosingTag(open);
                    opened = true;
                    break;
                }
            }
            if (opened)
                continue;
        }
        // The header takes precedence; content lines outside a known block have no target and are
        // dropped.
        std::string* target = inHeader ? &out.header : (inContent ? block : nullptr);
        if (target) {
            *target += line;
            *target += '\r';
            ++collected;
        }
    }
    return collected;
}

void AppendLine(std::string& out, std::string_view line)
{
    out += line;
    out += "\r\n";
}

void AppendBlock(std::string& out, std::string_view module, std::string_view part, std::string_view text)
{
    const std::string open = SectionTag(module, part);
    AppendLine(out, open);
    // Empty lines are left out, so a text in the form of ParameterSections, with its leading "\r",
    // can be passed as it is. An empty text gives just the two tags.
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        if (!line.empty())
            AppendLine(out, line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    AppendLine(out, ToggleClosingTag(open));
}

// Copies from the content tag through the closing checksum tag, both included. The section's
// opening tag and header are expected in `out` already.
void CopyParameterSectionBody(const std::vector<std::string>& lines, std::string_view module, std::string& out)
{
    const std::string from = SectionTag(module, "content");
    const std::string to = ToggleClosingTag(SectionTag(module, "crc"));
    bool copying = false;
    for (const std::string& line : lines) {
        if (!copying && Has(line, from))
            copying = true;
        if (copying) {
            AppendLine(out, line);
            if (Has(line, to))
                break;
        }
    }
    // Copying stops before the section's own closing tag, so it is written here.
    AppendLine(out, ToggleClosingTag(SectionTag(module)));
    AppendLine(out, "");
}

void CopyOtherParameterSections(const std::vector<std::string>& lines, std::string_view module, std::string& out)
{
    const std::string sectionOpen = SectionTag(module);
    const std::string sectionClose = ToggleClosingTag(sectionOpen);
    bool skipVersion = false;
    bool skipSection = false;
    for (const std::string& line : lines) {
        if (Has(line, kVersionOpen))
            skipVersion = true;
        if (Has(line, sectionOpen))
            skipSection = true;
        // The skip flags are set before this test and cleared after it, which leaves out the
        // opening and closing tag lines as well as what stands between them.
        if (!skipVersion && !skipSection)
            AppendLine(out, line);
        if (Has(line, kVersionClose))
            skipVersion = false;
        if (Has(line, sectionClose))
            skipSection = false;
    }
}

} // namespace kandrel
