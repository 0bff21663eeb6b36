// The target record's camera section at its defaults, and the recognition working path the
// section's folders are made from.
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"

#include <cstring>
#include <string>

namespace {

// Copies the whole text into the field, or empties the field when the text does not fit: a cut
// folder would name some other folder.
template <std::size_t N>
void CopyWholeOrNothing(char (&field)[N], const std::string& text)
{
    if (text.size() >= N) {
        field[0] = 0;
        return;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
}

} // namespace

const char* CZudiruvOperations::WorkingPath()
{
    if (!camera.WorkingPathTRO[0])
        kandrel::SetFieldText(camera.WorkingPathTRO, kandrel::FieldText(paths.s_pZudiruvPath));
    return camera.WorkingPathTRO;
}

int CZudiruvOperations::ResetImage(ZudiruvImageSection* section)
{
    if (!section)
        return 1;
    ZudiruvImageSection& s = *section;
    s = ZudiruvImageSection{};
    for (float& corner : s.frameCorners)
        corner = -1.0f;
    const std::string working = WorkingPath();
    CopyWholeOrNothing(s.inputFolder, working + "/Input");
    CopyWholeOrNothing(s.identificationFolder, working + "/targetIdentification");
    return 1;
}
