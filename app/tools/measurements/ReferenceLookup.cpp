/*
 * Turns a reference name into a path and refuses one that leaves its base folder. Both lookups
 * share one containment check, which works on cleaned path text. The job kind lookup also requires
 * the file to exist, while resolve returns a path without looking at the disk.
 */
#include "tools/ReferenceLookup.h"

#include "foundation/Utils.h"

#include <QDir>
#include <QFileInfo>

namespace ReferenceLookup {
namespace {

const QLatin1String ReferencesWord("References");

// folder/relative when that stays inside folder; empty otherwise.
QString inside(const QString& folder, QString relative)
{
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(relative) ? relative : root + QLatin1Char('/') + relative);
    // With folder /d/Chart, the name ../x cleans to /d/x and is refused. The slash after the root
    // also keeps out a sibling such as /d/Chart2/x.
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

} // namespace

int jobKindOf(const QString& name)
{
    if (name.isEmpty() || !name.startsWith(ReferencesWord))
        return 0;
    const struct {
        QString folder;
        int kind;
    } candidates[] = {{Utils::GetChartFolder(), Utils::ChartKind},
                      {Utils::GetVltFolder(), Utils::VltKind},
                      {Utils::GetDqcFolder(), Utils::DqcKind}};
    for (const auto& candidate : candidates) {
        // The name goes in whole, so "References" is looked up as part of the path below the
        // kind's folder.
        const QString path = inside(candidate.folder, name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return candidate.kind;
    }
    return 0;
}

QString resolve(const QString& name, int jobKind, bool* outside)
{
    if (outside)
        *outside = false;
    if (name.isEmpty())
        return QString();
    QString path;
    if (name.startsWith(ReferencesWord)) {
        QString rest = name.mid(ReferencesWord.size());
        // A leading slash left on the rest could make it count as an absolute path, which would be
        // refused instead of joined to the folder.
        if (rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\')))
            rest.remove(0, 1);
        path = inside(Utils::GetReferencesFolder(jobKind ? jobKind : int(Utils::ChartKind)), rest);
    } else {
        path = inside(Utils::GetDataFolder(), name);
    }
    if (path.isEmpty() && outside)
        *outside = true;
    return path;
}

} // namespace ReferenceLookup
