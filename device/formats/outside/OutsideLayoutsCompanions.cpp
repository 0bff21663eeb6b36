/*
 * Derives the names of the files written beside a main export by splitting its path and joining it
 * again with a suffix, or with an extension of its own for spectra.
 */
#include "formats/OutsideLayouts.h"

#include "formats/ExportPath.h"

namespace kandrel {

std::string SpecCompanion(const std::string& mainPath)
{
    return JoinExportPath(SplitExportPath(mainPath), "", "Spec");
}

std::string LabCompanion(const std::string& mainPath)
{
    const ExportPath parts = SplitExportPath(mainPath);
    return JoinExportPath(parts, "_Lab", parts.extension);
}

std::string XyzCompanion(const std::string& mainPath)
{
    const ExportPath parts = SplitExportPath(mainPath);
    return JoinExportPath(parts, "_XYZ", parts.extension);
}

} // namespace kandrel
