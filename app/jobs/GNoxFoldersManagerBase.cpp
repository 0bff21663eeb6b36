/*
 * Names the tabs and mirror folders of handheld units and resolves a tab name to its jobs manager:
 * the local tab's name gives localManager, any other is looked up in mirrors.
 */
#include "jobs/GNoxFoldersManagerBase.h"

#include "jobs/GJobsMeasurementsManager.h"

#include "foundation/ObjectRegistry.h"

#include <QRegularExpression>

GNoxFoldersManagerBase* GNoxFoldersManagerBase::lookup(const QString& registryName)
{
    if (registryName.isEmpty())
        return nullptr;
    return registeredObject<GNoxFoldersManagerBase>(registryName);
}

QString GNoxFoldersManagerBase::localTabName()
{
    return QStringLiteral("Local (Zudiruv QMX, Pivra)");
}

QString GNoxFoldersManagerBase::mirrorFolderName(const QString& serial)
{
    return QStringLiteral("Zudiruvnox-") + serial;
}

bool GNoxFoldersManagerBase::isUsableSerial(const QString& serial)
{
    // Neither a dot nor a slash is in the set, so ".." or "a/b" cannot become part of a path.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return pattern.match(serial).hasMatch();
}

GJobsMeasurementsManager* GNoxFoldersManagerBase::jobsManager(const QString& tabName) const
{
    if (tabName == localTabName())
        return localManager;
    return mirrors.value(tabName, nullptr);
}
