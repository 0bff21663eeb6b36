/*
 * Runs installMissingFiles on four Qt resource folders, for targets, references, previews and
 * standard templates, pairing each with its folder on disk, and returns the resulting lists joined
 * in that order.
 */
#include "chart/ShippedCharts.h"

#include "foundation/ShippedFiles.h"
#include "foundation/Utils.h"

namespace ShippedCharts {

QStringList installMissing()
{
    QStringList written;
    written << installMissingFiles(QStringLiteral(":/ShippedCharts/Targets/"), Utils::GetTargetsFolder(Utils::ChartKind))
            << installMissingFiles(QStringLiteral(":/ShippedCharts/References/"),
                                   Utils::GetChartFolder() + QStringLiteral("/References"))
            << installMissingFiles(QStringLiteral(":/ShippedCharts/Previews/"), Utils::GetPreviewsFolder(Utils::ChartKind))
            << installMissingFiles(QStringLiteral(":/ShippedCharts/StandardTemplates/"),
                                   Utils::GetDataFolder() + QStringLiteral("/StandardTemplates"));
    return written;
}

} // namespace ShippedCharts
