#include "chart/definition/ShippedCharts.h"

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
    // Output control and image quality measure the same charts: their shipped job templates name
    // one, so each kind has the charts, their references and previews in its own folders.
    for (int kind : {Utils::VltKind, Utils::PictalKind})
        written << installMissingFiles(QStringLiteral(":/ShippedCharts/Targets/"), Utils::GetTargetsFolder(kind))
                << installMissingFiles(QStringLiteral(":/ShippedCharts/References/"), Utils::GetReferencesFolder(kind))
                << installMissingFiles(QStringLiteral(":/ShippedCharts/Previews/"), Utils::GetPreviewsFolder(kind));
    // Image quality rates how evenly a print is printed: its own test form of one tint.
    written << installMissingFiles(QStringLiteral(":/ShippedForms/Targets/"), Utils::GetTargetsFolder(Utils::PictalKind))
            << installMissingFiles(QStringLiteral(":/ShippedForms/References/"), Utils::GetReferencesFolder(Utils::PictalKind))
            << installMissingFiles(QStringLiteral(":/ShippedForms/Previews/"), Utils::GetPreviewsFolder(Utils::PictalKind));
    // The data set that colours the measuring chart's cells of more than four inks.
    written << installMissingFiles(QStringLiteral(":/MulticolorData/"), Utils::GetDataFolder());
    return written;
}

} // namespace ShippedCharts
