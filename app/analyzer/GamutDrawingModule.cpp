#include "analyzer/GamutDrawingModule.h"

#include "analyzer/GamutDrawing.h"

#include "foundation/Logs.h"
#include "foundation/ProgramPlugins.h"

#include <QPluginLoader>

namespace GamutDrawingModule {

namespace {

GamutDrawingFactory* load()
{
    const QString path = programPluginPath(QStringLiteral("libtessora_gamutdrawing.so"));
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    if (auto* factory = qobject_cast<GamutDrawingFactory*>(instance))
        return factory;
    writeErrorLog(instance ? QStringLiteral("%1 is not this program's gamut drawing").arg(path)
                           : QStringLiteral("The gamut drawing could not be loaded: %1: %2").arg(path, loader.errorString()));
    return nullptr;
}

} // namespace

GamutDrawingFactory* factory()
{
    static GamutDrawingFactory* const once = load();
    return once;
}

} // namespace GamutDrawingModule
