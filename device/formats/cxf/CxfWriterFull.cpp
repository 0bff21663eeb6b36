#include "object/ZudiruvOperations.h"
#include "formats/CxfWriter.h"

using namespace kandrel;

int CZudiruvOperations::SaveTarget_Cxf(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText file;
    WriteCxfHeader(target, file);
    file.Raw("\t<cc:Resources>\n\t\t<cc:ObjectCollection>\n");
    static const char* const ids[3] = {"CS1", "CS2", "CS3"};
    const bool threeConditions = target->Three_Conditions == 1;
    if (threeConditions)
        WriteCxfObjectsPerCondition(this, file, target, ids);
    else
        WriteCxfObjects(file, target, CxfVariant::Full, "", ids[0]);
    file.Raw("\t\t</cc:ObjectCollection>\n\t\t<cc:ColorSpecificationCollection>\n");
    if (threeConditions) {
        const int saved = target->Measurement_Condition;
        for (int k = 0; k < 3; ++k) {
            target->Measurement_Condition = k;
            WriteCxfColorSpecification(this, file, target, ids[k], CxfVariant::Full);
        }
        target->Measurement_Condition = saved;
    } else {
        WriteCxfColorSpecification(this, file, target, ids[0], CxfVariant::Full);
    }
    file.Raw("\t\t</cc:ColorSpecificationCollection>\n\t</cc:Resources>\n");
    WriteCxfTrailer(file, target, CxfVariant::Full);
    return WriteExport(this, path, file);
}
