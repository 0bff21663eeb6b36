#include "reports/ReportEngineModule.h"

#include "reportengine/ReportEngineInterface.h"

#include "foundation/Logs.h"
#include "foundation/ProgramPlugins.h"

#include <QCoreApplication>
#include <QObject>
#include <QPluginLoader>

namespace ReportEngineModule {

namespace {

QString pluginPath()
{
    return programPluginPath(QStringLiteral("libtessora_reportengine.so"));
}

const Loaded& loaded()
{
    static const Loaded once = loadPlugin(pluginPath());
    return once;
}

} // namespace

Loaded loadPlugin(const QString& path)
{
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    if (auto* factory = qobject_cast<ReportEngineFactory*>(instance))
        return {factory, {}};
    const QString reason = instance ? QStringLiteral("%1 is not this program's report engine").arg(path)
                                    : QStringLiteral("%1: %2").arg(path, loader.errorString());
    const QString error =
        QCoreApplication::translate("ReportEngineModule", "The report engine could not be loaded: %1").arg(reason);
    writeErrorLog(error);
    return {nullptr, error};
}

ReportEngineFactory* factory()
{
    return loaded().factory;
}

QString error()
{
    return loaded().error;
}

} // namespace ReportEngineModule
