// The camera section's defaults and the recognition working path.
#include "object/ZudiruvOperations.h"
#include "vision/VisionText.h"

using namespace kandrel::vision;

const char* CZudiruvOperations::WorkingPath()
{
    if (!WorkingPathTRO[0])
        CopyField(WorkingPathTRO, FieldText(s_pZudiruvPath));
    return WorkingPathTRO;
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
    // A folder that does not fit its field stays empty rather than naming some other folder.
    if (!CopyField(s.inputFolder, working + "/Input"))
        s.inputFolder[0] = 0;
    if (!CopyField(s.identificationFolder, working + "/targetIdentification"))
        s.identificationFolder[0] = 0;
    return 1;
}
