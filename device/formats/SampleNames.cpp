#include "formats/SampleNames.h"

#include "formats/CgatsText.h"

#include <string_view>

namespace kandrel {

namespace {

constexpr int kLetters = 26;
// Past "z" the single-character names would leave the letters; use the group form from there.
constexpr int kSingleCharacterNames = 2 * kLetters;

bool MillimetreNames(const ZudiruvTarget* t)
{
    return t->AutoPositioning_Mode == 106 || t->AutoPositioning_Mode == 107;
}

void AppendId(std::string& out, long long id)
{
    out += std::to_string(id);
    out += '\t';
}

// The millimetre offset of position p: Target_Size_X / Patches_X * p, cut to an integer.
int MillimetreOffset(const ZudiruvTarget* t, int position)
{
    const int columns = t->Patches_X > 0 ? t->Patches_X : 1;
    return TruncateToInt(t->Target_Size_X / columns * position);
}

} // namespace

std::string SampleLetter(int index)
{
    if (index < 0)
        index = 0;
    if (index >= kSingleCharacterNames)
        return SampleGroupName(index);
    return std::string(1, static_cast<char>(index < kLetters ? 'A' + index : 'A' + index + 6));
}

std::string SampleGroupName(int index)
{
    if (index < 0)
        index = 0;
    if (index < kLetters)
        return std::string(1, static_cast<char>('A' + index));
    return std::to_string(index / kLetters + 1) + static_cast<char>('A' + index % kLetters);
}

int WriteNamedSample(const ZudiruvTarget* t, int position, int line, int page, std::string& out)
{
    const long long id = (static_cast<long long>(page - 1) * t->Patches_Y + line) * t->Patches_X + position + 1;
    const ZudiruvData& patch = t->Row_Table[line + (page - 1) * t->Patches_Y][position];
    std::string name(FieldText(patch.Sample_Name));
    // Control characters and tabs would break the tab-separated row; a blank stays, in quotes.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < ' ')
            c = '_';
    // No cell may be empty: Little CMS reads "" as the text cell before it. A patch without a name
    // is named as the spot workflow names its unnamed spots.
    if (name.empty())
        name = "Sample_" + std::to_string(id);
    out.clear();
    AppendId(out, id);
    AppendCgatsTextCell(out, name);
    out += '\t';
    return 1;
}

int FormatSampleName(const ZudiruvTarget* t, int position, int line, int page, std::string& out)
{
    if (t->Named_Samples)
        return WriteNamedSample(t, position, line, page, out);
    const long long runningLine = static_cast<long long>(page - 1) * t->Patches_Y + line;
    const std::string group = t->Number_of_Pages == 1 ? SampleLetter(line)
                                                      : SampleGroupName(static_cast<int>(runningLine));
    std::string name = group + std::to_string(position + 1);
    if (MillimetreNames(t))
        name += '-' + std::to_string(MillimetreOffset(t, position)) + "mm";
    out.clear();
    AppendId(out, runningLine * t->Patches_X + position + 1);
    // Group names of later lines start with a digit ("2A1"): quoted, so that readers keep them whole.
    AppendCgatsTextCell(out, name);
    out += '\t';
    return 1;
}

int FormatSampleNameColumnwise(const ZudiruvTarget* t, int position, int line, int page, std::string& out)
{
    if (t->Named_Samples)
        return WriteNamedSample(t, position, line, page, out);
    const long long runningPosition = static_cast<long long>(page - 1) * t->Patches_X + position;
    const std::string group = t->Number_of_Pages == 1 ? SampleLetter(position)
                                                      : SampleGroupName(static_cast<int>(runningPosition));
    out.clear();
    AppendId(out, runningPosition * t->Patches_Y + line + 1);
    AppendCgatsTextCell(out, group + std::to_string(line + 1));
    out += '\t';
    return 1;
}

} // namespace kandrel
