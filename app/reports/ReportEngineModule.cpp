#include "reports/ReportEngineModule.h"

#include "reportengine/ReportEngineInterface.h"

#include "foundation/Logs.h"

#include "kandrelvlt/kandrelvlt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QPluginLoader>

#include <dlfcn.h>

namespace ReportEngineModule {

namespace {

// The plugin ships beside the report library, as the device library's engines ship beside it.
QString pluginPath()
{
    const QString file = QStringLiteral("libtessora_reportengine.so");
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&Zudiruv_VLT_SetAppVersion), &info) == 0 || !info.dli_fname)
        return file;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + '/' + file;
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
