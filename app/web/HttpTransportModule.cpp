/*
 * Loads the transport plugin and hands the same factory, or the same failure reason, to every
 * caller.
 */
#include "web/HttpTransportModule.h"

#include "http/HttpTransport.h"

#include "foundation/Logs.h"
#include "foundation/ProgramPlugins.h"

namespace HttpTransportModule {

namespace {

struct Loaded {
    HttpTransportFactory* factory = nullptr;
    QString reason;
};

Loaded load()
{
    Loaded loaded;
    loaded.factory = loadProgramPlugin<HttpTransportFactory>(
        programPluginPath(QStringLiteral("libtessora_httptransport.so")), QStringLiteral("HTTP transport"), loaded.reason);
    if (!loaded.factory)
        writeErrorLog(QStringLiteral("The HTTP transport could not be loaded: %1").arg(loaded.reason));
    return loaded;
}

} // namespace

HttpTransportFactory* factory(QString& reason)
{
    // The initialiser runs once, even when threads race for the first call, so a failed load is
    // not tried again.
    static const Loaded once = load();
    reason = once.reason;
    return once.factory;
}

} // namespace HttpTransportModule
