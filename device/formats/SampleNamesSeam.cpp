// Seam: the sample-name module replaces this file. Until then it names samples column-wise and by
// their stored names, which is what the exchange layouts ask for; row-wise names are a plain id.
#include "formats/SampleNames.h"

#include "formats/PatchWalk.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kandrel {

namespace {

// 0 to 25 give A to Z and 26 to 51 give a to z. The 6 skips the characters between 'Z' and 'a': 26
// gives 65 + 26 + 6 = 97, 'a'.
char Letter(int k)
{
    return static_cast<char>(k < 26 ? 'A' + k : 'A' + k + 6);
}

// The number in front counts the rounds through the alphabet: 25 gives "Z", 26 gives "2A" and 52
// gives "3A".
std::string GroupName(int g)
{
    if (g < 26)
        return std::string(1, Letter(g));
    return std::to_string(g / 26 + 1) + static_cast<char>('A' + g % 26);
}

} // namespace

int WriteNamedSample(const ZudiruvTarget* target, int position, int line, int page, char* output)
{
    const int id = ((page - 1) * target->Patches_Y + line) * target->Patches_X + position + 1;
    // One zeroed byte more than the field, so a name that fills the whole field still ends in a
    // null.
    char name[sizeof(ZudiruvData::Sample_Name) + 1] = {};
    std::memcpy(name, PatchAt(*target, page, line, position).Sample_Name, sizeof name - 1);
    // A blank inside the name would split it into two cells for a reader that separates at white
    // space.
    for (char& c : name)
        if (c == ' ')
            c = '_';
    std::snprintf(output, kSampleCellsSize, "%i\t%s\t", id, name);
    return 1;
}

int FormatSampleName(const ZudiruvTarget* target, int position, int line, int page, char* output)
{
    if (target->Named_Samples)
        return WriteNamedSample(target, position, line, page, output);
    const int id = ((page - 1) * target->Patches_Y + line) * target->Patches_X + position + 1;
    std::snprintf(output, kSampleCellsSize, "%i\t%i\t", id, id);
    return 1;
}

int FormatSampleNameColumnwise(const ZudiruvTarget* target, int position, int line, int page, char* output)
{
    if (target->Named_Samples)
        return WriteNamedSample(target, position, line, page, output);
    if (target->Number_of_Pages == 1) {
        std::snprintf(output, kSampleCellsSize, "%i\t%c%i\t", position * target->Patches_Y + line + 1,
                      Letter(position), line + 1);
        return 1;
    }
    const int g = (page - 1) * target->Patches_X + position;
    std::snprintf(output, kSampleCellsSize, "%i\t%s%i\t", g * target->Patches_Y + line + 1, GroupName(g).c_str(),
                  line + 1);
    return 1;
}

} // namespace kandrel
