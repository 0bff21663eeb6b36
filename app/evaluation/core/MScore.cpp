/*
 * Scores a measured chart for evenness or for repeatability, reading it as CGATS data through
 * Little CMS. computeMScore is the entry: for a profile it first writes the embedded
 * characterisation text to a temporary file, then loads that file like any other measurement. The
 * column names found there pick the branch. Lab without device values goes to mScore, which works
 * on the means of neighbouring rows and columns; a chart with device values goes to repeatability,
 * which compares patches printed from equal values. Both write into the caller's result, whose
 * flags are set before either runs.
 */
#include "evaluationcore/MScore.h"

#include "evaluationcore/ColourDifference.h"
#include "evaluationcore/TextUtil.h"
#include "evaluationcore/UniformityMeans.h"
#include "util/CLocaleScope.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// mScore caps the row count and the column count at this value before asking for means; the stride
// between rows stays the full row length.
constexpr int MaxMeans = 1000;

// Drops Little CMS messages; failures are noticed through null handles and zero returns instead.
void ignoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// Owns a context and the IT8 handle opened in it. The handle stays null until a function assigns
// it, and the early returns below rely on the destructor to free both.
struct It8 {
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    cmsHANDLE handle = nullptr;
    It8() { cmsSetLogErrorHandlerTHR(context, ignoreLcmsError); }
    ~It8()
    {
        // The handle was allocated within the context, so it has to be freed before the context
        // goes.
        if (handle)
            cmsIT8Free(handle);
        cmsDeleteContext(context);
    }
};

// Upper-cased text after the last dot, or empty when there is none. A dot before the last slash
// belongs to a directory: "run.1/chart" gives an empty suffix, "run.1/chart.icc" gives "ICC".
std::string upperSuffix(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string s = path.substr(dot + 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The CGATS text of a profile's characterisation-target tag.
std::string targetText(const std::string& profilePath)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    if (!profile)
        return {};
    std::string text;
    // The tag data belongs to the open profile, so the text is copied out before the profile is
    // closed.
    if (auto* mlu = static_cast<cmsMLU*>(cmsReadTag(profile, cmsSigCharTargetTag))) {
        // The first call, without a buffer, asks for the size; the second fills a buffer of that
        // size. Cutting at the first NUL then drops the terminator.
        const cmsUInt32Number size = cmsMLUgetASCII(mlu, cmsNoLanguage, cmsNoCountry, nullptr, 0);
        if (size > 0) {
            text.assign(size, '\0');
            cmsMLUgetASCII(mlu, cmsNoLanguage, cmsNoCountry, text.data(), size);
            text.resize(strnlen(text.data(), text.size()));
        }
    }
    cmsCloseProfile(profile);
    return text;
}

// Field names between BEGIN_DATA_FORMAT and END_DATA_FORMAT, and data lines between BEGIN_DATA and
// END_DATA, of a CGATS text.
std::pair<int, int> countFieldsAndSets(const std::string& text)
{
    int fields = 0, sets = 0;
    // Header is also the state between the two sections, so BEGIN_DATA is recognised after
    // END_DATA_FORMAT. Done is final: a second table in the same text adds nothing. Format lines
    // are split at spaces and then at tabs, so "A<tab>B C" counts as 2 + 1 = 3 fields.
    enum { Header, Format, Data, Done } state = Header;
    for (const std::string& raw : textutil::splitLines(text)) {
        const std::string line(textutil::trim(raw));
        const std::string word(textutil::firstWord(line));
        if (state == Header && word == "BEGIN_DATA_FORMAT")
            state = Format;
        else if (state == Format && word == "END_DATA_FORMAT")
            state = Header;
        else if (state == Header && word == "BEGIN_DATA")
            state = Data;
        else if (state == Data && word == "END_DATA")
            state = Done;
        else if (state == Format)
            for (const std::string& w : textutil::split(line, ' '))
                fields += textutil::trim(w).empty() ? 0 : static_cast<int>(textutil::split(std::string(textutil::trim(w)), '\t').size());
        else if (state == Data && !line.empty())
            ++sets;
    }
    return {fields, sets};
}

// Writes the temporary CGATS file of a profile: a header made by the IT8 writer, then the tag text.
bool writeProfileTarget(const std::string& profilePath, const std::string& temporary)
{
    const std::string text = targetText(profilePath);
    if (text.empty())
        return false;
    // The counts are taken from the text itself, because the generated header has to state them
    // ahead of the data it does not contain.
    const auto [fields, sets] = countFieldsAndSets(text);
    It8 it8;
    it8.handle = cmsIT8Alloc(it8.context);
    if (!it8.handle)
        return false;
    cmsIT8SetSheetType(it8.handle, "QUENVARI-Test");
    cmsIT8SetPropertyStr(it8.handle, "ORIGINATOR", "QUENVARI electronics");
    cmsIT8SetPropertyDbl(it8.handle, "NUMBER_OF_SETS", sets);
    cmsIT8SetPropertyDbl(it8.handle, "NUMBER_OF_FIELDS", fields);
    // Saving to a null buffer yields the size needed; the second call writes the header into a
    // buffer of that size.
    cmsUInt32Number size = 0;
    if (!cmsIT8SaveToMem(it8.handle, nullptr, &size))
        return false;
    std::string header(size, '\0');
    if (!cmsIT8SaveToMem(it8.handle, header.data(), &size))
        return false;
    // Without this cut the terminating NUL would sit between the header and the tag text and end
    // the file early for a text parser.
    header.resize(strnlen(header.data(), header.size()));
    return textutil::writeFileAtomically(temporary, header + text);
}

// Null for a file that is unreadable, empty or not parsable, which computeMScore treats as nothing
// to score.
cmsHANDLE loadCgats(cmsContext context, const std::string& path)
{
    const auto bytes = textutil::readFile(path, 256u << 20);
    if (!bytes || bytes->empty())
        return nullptr;
    return cmsIT8LoadFromMem(context, bytes->data(), static_cast<cmsUInt32Number>(bytes->size()));
}

// One patch: device values in the order C, M, Y, K, or R, G, B with the fourth left at 0, and its
// measured Lab.
struct Entry {
    std::array<double, 4> channels{};
    LabValue lab{};
};

// Diagonal of the Lab box that encloses the group, which must not be empty. Ranges of 1 in L, 2 in
// a and 2 in b give sqrt(1 + 4 + 4) = 3. With three or more patches the result can exceed the
// largest distance between two of them, since the extremes may come from different patches.
float spread(const std::vector<Entry>& group)
{
    LabValue lo = group.front().lab, hi = group.front().lab;
    for (const Entry& e : group)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], e.lab[k]);
            hi[k] = std::max(hi[k], e.lab[k]);
        }
    const float dL = static_cast<float>(hi[0] - lo[0]), da = static_cast<float>(hi[1] - lo[1]),
                db = static_cast<float>(hi[2] - lo[2]);
    return std::sqrt(dL * dL + da * da + db * db);
}

void repeatability(MScoreResult& r, cmsHANDLE it8, int sets, const std::array<int, 4>& channel, const std::array<int, 3>& lab)
{
    std::vector<Entry> entries;
    for (int s = 0; s < sets; ++s) {
        Entry e;
        // A channel or Lab column the file lacks has index -1 and reads as 0 for each patch.
        for (int k = 0; k < 4; ++k)
            e.channels[static_cast<std::size_t>(k)] = channel[static_cast<std::size_t>(k)] >= 0 ? cmsIT8GetDataRowColDbl(it8, s, channel[static_cast<std::size_t>(k)]) : 0.0;
        for (int k = 0; k < 3; ++k)
            e.lab[static_cast<std::size_t>(k)] = lab[static_cast<std::size_t>(k)] >= 0 ? cmsIT8GetDataRowColDbl(it8, s, lab[static_cast<std::size_t>(k)]) : 0.0;
        entries.push_back(e);
    }
    // Sorting by device values puts equal ones side by side, which the grouping loop below depends
    // on.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.channels < b.channels; });

    const bool cmyk = r.hasCMYK;
    using C = std::array<double, 4>;
    // CMYK values run from 0 to 100 and RGB values from 0 to 255, so white, black and the solids
    // are spelled differently for each. The comparisons with them are exact.
    const C white = cmyk ? C{0, 0, 0, 0} : C{255, 255, 255, 0};
    const C black = cmyk ? C{0, 0, 0, 100} : C{0, 0, 0, 0};
    const std::array<C, 3> solids = cmyk ? std::array<C, 3>{C{100, 0, 0, 0}, C{0, 100, 0, 0}, C{0, 0, 100, 0}}
                                         : std::array<C, 3>{C{255, 0, 0, 0}, C{0, 255, 0, 0}, C{0, 0, 255, 0}};
    int groups = 0, colourGroups = 0;
    double sum = 0, colourSum = 0;
    for (std::size_t start = 0; start < entries.size();) {
        std::size_t end = start + 1;
        while (end < entries.size() && entries[end].channels == entries[start].channels)
            ++end;
        // A value printed once has nothing to be compared with, so it enters neither the averages
        // nor the maximum.
        if (end - start >= 2) {
            const std::vector<Entry> group(entries.begin() + static_cast<long>(start), entries.begin() + static_cast<long>(end));
            const double d = spread(group);
            ++groups;
            // Each group counts once whatever its size: spreads of 1 from two patches and 3 from
            // ten patches average to 2.
            sum += d;
            // Builds on the value already in the result, hence the need for a cleared one.
            r.dE_max = std::max(r.dE_max, d);
            const C& c = entries[start].channels;
            if (c == white)
                r.dE_white = d;
            else if (c == black)
                r.dE_black = d;
            else if (std::find(solids.begin(), solids.end(), c) != solids.end()) {
                ++colourGroups;
                colourSum += d;
            }
        }
        start = end;
    }
    if (groups)
        r.dE_avg = sum / groups;
    if (colourGroups)
        r.dE_color = colourSum / colourGroups;
}

// Turns the mean step between neighbouring row means and column means into a score; larger steps
// give a lower score.
void mScore(MScoreResult& r, cmsHANDLE it8, int sets, const std::array<int, 3>& lab)
{
    const int rowLength = textutil::toInt(cmsIT8GetPropertyDbl(it8, "LGOROWLENGTH"));
    // No row length, or too few rows or columns for a neighbour pair: there is nothing to score.
    if (rowLength < 2 || sets / rowLength < 2)
        return;
    // Integer division leaves out an incomplete last row: 25 sets in rows of 10 give 2 rows.
    const int rows = std::min(sets / rowLength, MaxMeans);
    const int columns = std::min(rowLength, MaxMeans);
    const GridMeans means = gridMeans(rows, columns, [&](int row, int column) {
        LabValue value{};
        // Multiplies by the full row length, not the capped column count, so the index still hits
        // the right patch on charts wider than the cap.
        for (std::size_t k = 0; k < 3; ++k)
            value[k] = cmsIT8GetDataRowColDbl(it8, row * rowLength + column, lab[k]);
        return value;
    });
    auto meanStep = [&](const std::vector<LabValue>& list, int formula) { return meanNeighbourStep(list, formula).value_or(0.0); };
    // Steps of 0.3 between columns and 0.45 between rows give (3 + 4.5) * 2 / 15 = 1, hence a
    // score of 100 / 2 + 0.01 = 50.01. No step at all gives 100.01.
    const float x76 = static_cast<float>((10 * meanStep(means.columns, vltcore::DeltaE76) + 10 * meanStep(means.rows, vltcore::DeltaE76)) * 2 / 15);
    const float x2k = static_cast<float>((10 * meanStep(means.columns, vltcore::DeltaE2000) + 10 * meanStep(means.rows, vltcore::DeltaE2000)) * 2 / 15);
    r.mScore = 100.0 / std::pow(2.0f, x76) + 0.01;
    // This division is done in single precision, the one above in double, so sharing one
    // expression could change the last digits.
    r.mScore2k = static_cast<double>(100.0f / std::pow(2.0f, x2k)) + 0.01;
}

} // namespace

void computeMScore(MScoreResult* result, const char* pathText)
{
    if (!result || !pathText)
        return;
    // Little CMS reads and writes CGATS numbers through the C library, in the thread's locale.
    const kandrel::CLocaleScope cLocale;
    std::string path = pathText;
    const std::string suffix = upperSuffix(path);
    if (suffix == "ICC" || suffix == "ICM") {
        // The temporary name is appended to the full profile name, so "a.icc" becomes "a.icc.tmp"
        // and the profile itself is not overwritten.
        const std::string temporary = path + ".tmp";
        if (!writeProfileTarget(path, temporary))
            return;
        path = temporary;
    }
    It8 it8;
    it8.handle = loadCgats(it8.context, path);
    if (!it8.handle)
        return;

    char** names = nullptr;
    const int count = std::max(0, cmsIT8EnumDataFormat(it8.handle, &names));
    // -1 marks a column not found.
    std::array<int, 4> channel{-1, -1, -1, -1};
    std::array<int, 3> lab{-1, -1, -1};
    for (int c = 0; c < count; ++c) {
        const std::string n = names && names[c] ? names[c] : "";
        // Names match by substring and case, and the first matching test in the chain decides. One
        // column stands for each colour space: RGB_R, CMYK_K or LAB_L sets the flag, so a file
        // with C, M and Y columns but no CMYK_K does not count as CMYK.
        auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
        if (has("RGB_R")) { result->hasRGB = true; channel[0] = c; }
        else if (has("RGB_G")) channel[1] = c;
        else if (has("RGB_B")) channel[2] = c;
        else if (has("CMYK_C")) channel[0] = c;
        else if (has("CMYK_M")) channel[1] = c;
        else if (has("CMYK_Y")) channel[2] = c;
        else if (has("CMYK_K")) { result->hasCMYK = true; channel[3] = c; }
        else if (has("LAB_L")) { result->hasLab = true; lab[0] = c; }
        else if (has("LAB_A")) lab[1] = c;
        else if (has("LAB_B")) lab[2] = c;
    }
    // Keeps the row loops within 0 to 32766 even if the file states a negative or huge count.
    const int sets = std::clamp(textutil::toInt(cmsIT8GetPropertyDbl(it8.handle, "NUMBER_OF_SETS")), 0, 0x7ffe);
    // Device values take precedence, even when Lab is present too. The a and b columns are checked
    // here because the Lab flag vouches for L alone.
    if (result->hasLab && !result->hasRGB && !result->hasCMYK && lab[1] >= 0 && lab[2] >= 0)
        mScore(*result, it8.handle, sets, lab);
    else if (result->hasRGB || result->hasCMYK)
        repeatability(*result, it8.handle, sets, channel, lab);
}
