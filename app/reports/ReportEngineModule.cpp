/*
 * Loads the report engine plugin on the first call of factory() or error() and answers both from
 * that one kept result.
 */
#include "reports/ReportEngineModule.h"

#include "reportengine/ReportEngineInterface.h"

#include "foundation/Logs.h"
#include "foundation/ProgramPlugins.h"

#include <QCoreApplication>
#include <QObject>

namespace ReportEngineModule {

namespace {

QString pluginPath()
{
    return programPluginPath(QStringLiteral("libtessora_reportengine.so"));
}

const Loaded& loaded()
{
    // A failed load is kept too, so later calls neither retry nor log again.
    static const Loaded once = loadPlugin(pluginPath());
    return once;
}

} // namespace

// Calling this directly bypasses the kept result and leaves it unchanged.
Loaded loadPlugin(const QString& path)
{
    QString reason;
    if (auto* factory = loadProgramPlugin<ReportEngineFactory>(path, QStringLiteral("report engine"), reason))
        return {factory, {}};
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
