// What the jobs managers need of the handheld unit's folders manager of their job kind: the serial
// number of the connected unit, the two change times its folder watcher compares, and the mirror
// jobs manager of the connected unit. The folders manager registers itself in the object registry
// under its kind's name ("ChartNoxFoldersManager", ...).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class GJobsManager;

class GNoxFoldersManagerBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The registered folders manager of that name, or null.
    static GNoxFoldersManagerBase* lookup(const QString& registryName);

    // The mirror jobs manager of the connected unit; null without a unit or mirror.
    virtual GJobsManager* connectedNoxManager() const { return nullptr; }

    QString serialNumber; // empty while no unit is connected
    QDateTime jobsChangedTime;
    QDateTime measurementsChangedTime;
};
