#include "chart/ShippedCharts.h"

#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

namespace ShippedCharts {

QStringList installMissing()
{
    const struct {
        const char* resource;
        QString folder;
    } parts[] = {
        {":/ShippedCharts/Targets", Utils::GetTargetsFolder(Utils::ChartKind)},
        {":/ShippedCharts/References", Utils::GetChartFolder() + QStringLiteral("/References")},
        {":/ShippedCharts/StandardTemplates", Utils::GetDataFolder() + QStringLiteral("/StandardTemplates")},
    };
    QStringList written;
    for (const auto& part : parts) {
        QDirIterator it(QString::fromLatin1(part.resource), QDir::Files);
        while (it.hasNext()) {
            it.next();
            const QString target = part.folder + QLatin1Char('/') + it.fileName();
            if (QFileInfo::exists(target))
                continue;
            QFile source(it.filePath());
            QSaveFile out(target);
            if (!QDir().mkpath(part.folder) || !source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)
                || out.write(source.readAll()) != source.size() || !out.commit()) {
                writeErrorLog(QStringLiteral("Could not install the shipped chart file ") + target);
                continue;
            }
            written << target;
        }
    }
    return written;
}

} // namespace ShippedCharts
