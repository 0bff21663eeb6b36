// Writing a ReferenceFile as CGATS.17 through the IT8 writer of Little CMS, in the form the CGATS
// reader takes back with its channel information intact; and the channel-name texts that the
// measurement exports insert into their own CGATS files.
#include "evaluationcore/ReferenceFile.h"

#include "evaluationcore/TextUtil.h"
#include "util/CLocaleScope.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace textutil;

namespace {

void ignoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

std::string replaceFirst(std::string text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// A sample name as Little CMS's writer is to put it. The writer quotes a text only when it holds a
// blank; its reader then takes a bare text that starts like a number ("2A1") or holds non-ASCII
// bytes glued to the cell before. Such a name is handed over quoted; a quote inside it would end
// the text early and becomes a single quote.
std::string sampleNameCell(std::string name)
{
    for (char& c : name)
        if (c == '"')
            c = '\'';
    if (name.empty() || name.find(' ') != std::string::npos)
        return name;
    const auto first = static_cast<unsigned char>(name[0]);
    bool bare = !(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9'));
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        bare = bare && u > ' ' && u < 127 && c != '\'' && c != '#';
    }
    return bare ? name : '"' + name + '"';
}

} // namespace

std::vector<std::string> ReferenceFile::channelNames() const
{
    std::vector<std::string> names;
    if (hasCmyk)
        names = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int i = 0; i < extraChannelCount && i < MaxExtraChannels; ++i)
        names.push_back(extraChannelNames[static_cast<std::size_t>(i)]);
    return names;
}

std::vector<std::string> ReferenceFile::processColorIdLines() const
{
    const std::vector<std::string> names = channelNames();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < names.size(); ++i)
        lines.push_back("PROCESSCOLOR_ID \"" + std::to_string(names.size()) + ' ' + std::to_string(i + 1) + ' ' + names[i] + '"');
    return lines;
}

bool ReferenceFile::saveCGATS(const std::string& outputPath) const
{
    // Little CMS reads and writes CGATS numbers through the C library, in the thread's locale.
    const kandrel::CLocaleScope cLocale;
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context)
        return false;
    cmsSetLogErrorHandlerTHR(context, ignoreLcmsError);
    cmsHANDLE it8 = cmsIT8Alloc(context);
    auto release = [&] {
        if (it8)
            cmsIT8Free(it8);
        cmsDeleteContext(context);
    };
    if (!it8) {
        release();
        return false;
    }
    cmsIT8SetSheetType(it8, "CGATS.17");

    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"CREATED", &created},
             {"DESCRIPTOR", &descriptor}, {"ORIGINATOR", &originator}, {"TARGET", &target}}) {
        if (!value->empty() && !cmsIT8SetPropertyStr(it8, key, value->c_str())) {
            release();
            return false;
        }
    }

    const std::vector<std::string> names = channelNames();
    if (!names.empty() && names.size() == channelLab.size()) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            const LabValue& lab = channelLab[j];
            const std::string value = names[j] + ",Lab," + shortNumber(lab[0]) + ' ' + shortNumber(lab[1]) + ' '
                + shortNumber(lab[2]) + ' ';
            cmsIT8SetPropertyStr(it8, ("ChannelInfo" + std::to_string(j)).c_str(), value.c_str());
        }
    }

    const int extras = std::clamp(extraChannelCount, 0, MaxExtraChannels);
    const bool deviceColumns = extras > 0;
    const int fields = (hasSampleId ? 1 : 0) + (hasSampleName ? 1 : 0) + (hasLocation ? 2 : 0) + (hasPage ? 1 : 0)
        + (hasRgb ? 3 : 0) + (hasCmyk ? 4 : 0) + extras + (hasLab ? 3 : 0) + (hasXyz ? 3 : 0) + (hasGray ? 1 : 0);
    cmsIT8SetPropertyDbl(it8, "NUMBER_OF_SETS", static_cast<double>(sets.size()));
    cmsIT8SetPropertyDbl(it8, "NUMBER_OF_FIELDS", fields);
    cmsIT8SetPropertyDbl(it8, "LGOROWLENGTH", rowLength);

    for (const std::string& line : headerLines) {
        if (!startsWith(line, "PROCESSCOLOR_ID"))
            continue;
        const std::vector<std::string> parts = split(line, '\t');
        // A line without a tab has no value part: it is left out.
        if (parts.size() < 2)
            continue;
        const std::string keyword(trim(parts[0]));
        std::string value(trim(parts[1]));
        // The writer quotes text values itself; quotes kept from the line would end the value early.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        cmsIT8SetPropertyStr(it8, keyword.c_str(), value.c_str());
    }

    std::vector<std::string> columns;
    if (hasSampleId) columns.push_back("SAMPLE_ID");
    if (hasSampleName) columns.push_back("SAMPLE_NAME");
    if (hasLocation) columns.insert(columns.end(), {"LOC_X", "LOC_Y"});
    if (hasPage) columns.push_back("PAGE");
    if (hasRgb) columns.insert(columns.end(), {"RGB_R", "RGB_G", "RGB_B"});
    const int deviceCount = deviceColumns ? extras + (hasCmyk ? 4 : 0) : 0;
    if (deviceColumns) {
        const std::string prefix = replaceFirst(channelNamePattern, "%1", std::to_string(deviceCount));
        for (int k = 1; k <= deviceCount; ++k)
            columns.push_back(prefix + std::to_string(k));
    } else if (hasCmyk) {
        columns.insert(columns.end(), {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"});
    }
    if (hasLab) columns.insert(columns.end(), {"LAB_L", "LAB_A", "LAB_B"});
    if (hasXyz) columns.insert(columns.end(), {"XYZ_X", "XYZ_Y", "XYZ_Z"});
    if (hasGray) columns.push_back("GRAY");
    for (std::size_t c = 0; c < columns.size(); ++c)
        cmsIT8SetDataFormat(it8, static_cast<int>(c), columns[c].c_str());

    for (std::size_t j = 0; j < sets.size(); ++j) {
        const ReferenceFileSet& row = *sets[j];
        const int r = static_cast<int>(j);
        int c = 0;
        auto cell = [&](double v) { cmsIT8SetDataRowColDbl(it8, r, c++, v); };
        if (hasSampleId)
            cell(row.sampleId == -1 ? static_cast<double>(j + 1) : row.sampleId);
        if (hasSampleName)
            cmsIT8SetDataRowCol(it8, r, c++, sampleNameCell(row.sampleName).c_str());
        if (hasLocation) {
            cell(row.locX);
            cell(row.locY);
        }
        if (hasPage)
            cell(row.page);
        if (hasRgb) {
            cell(row.red);
            cell(row.green);
            cell(row.blue);
        }
        if (hasCmyk) {
            cmsIT8DefineDblFormat(it8, "%.4f");
            cell(row.cyan);
            cell(row.magenta);
            cell(row.yellow);
            cell(row.black);
            cmsIT8DefineDblFormat(it8, nullptr);
        }
        for (int e = 0; deviceColumns && e < extras; ++e)
            cell(row.extraChannels[static_cast<std::size_t>(e)]);
        if (hasLab) {
            cmsIT8DefineDblFormat(it8, "%.2f");
            cell(row.labL);
            cell(row.labA);
            cell(row.labB);
            cmsIT8DefineDblFormat(it8, nullptr);
        }
        if (hasXyz) {
            cell(row.x);
            cell(row.y);
            cell(row.z);
        }
        if (hasGray)
            cell(row.gray);
    }

    // Saved through memory so that an existing file is replaced only by a complete one.
    cmsUInt32Number size = 0;
    bool saved = cmsIT8SaveToMem(it8, nullptr, &size) && size > 0;
    std::string bytes(saved ? size : 0, '\0');
    saved = saved && cmsIT8SaveToMem(it8, bytes.data(), &size);
    release();
    if (!saved)
        return false;
    bytes.resize(strnlen(bytes.data(), bytes.size()));
    return writeFileAtomically(outputPath, bytes);
}
