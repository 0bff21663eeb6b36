/*
 * Writes a target as a CxF document in the ProfileMaker variant. The shared part writers fill one
 * text in document order, and WriteExport puts it out at the end. Objects and specification must
 * both use the id "CS1".
 */
#include "object/ZudiruvOperations.h"
#include "formats/CxfWriter.h"

using namespace kandrel;

// The ProfileMaker layout reads the patches column by column and always one specification.
int CZudiruvOperations::SaveTarget_CxfProfileMaker(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText file;
    WriteCxfHeader(target, file);
    file.Raw("\t<cc:Resources>\n\t\t<cc:ObjectCollection>\n");
    WriteCxfObjects(file, target, CxfVariant::ProfileMaker, "", "CS1");
    file.Raw("\t\t</cc:ObjectCollection>\n\t\t<cc:ColorSpecificationCollection>\n");
    WriteCxfColorSpecification(this, file, target, "CS1", CxfVariant::ProfileMaker);
    file.Raw("\t\t</cc:ColorSpecificationCollection>\n\t</cc:Resources>\n");
    WriteCxfTrailer(file, target, CxfVariant::ProfileMaker);
    return WriteExport(this, path, file);
}
