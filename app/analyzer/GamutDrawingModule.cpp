/*
 * Supplies the factory for gamut drawings from a plugin: load() looks it up and logs a failure,
 * factory() shares the one result.
 */
#include "analyzer/GamutDrawingModule.h"

#include "analyzer/GamutDrawing.h"

#include "foundation/Logs.h"
#include "foundation/ProgramPlugins.h"

namespace GamutDrawingModule {

namespace {

GamutDrawingFactory* load()
{
    QString reason;
    if (auto* found = loadProgramPlugin<GamutDrawingFactory>(
            programPluginPath(QStringLiteral("libtessora_gamutdrawing.so")), QStringLiteral("gamut drawing"), reason))
        return found;
    writeErrorLog(QStringLiteral("The gamut drawing could not be loaded: %1").arg(reason));
    return nullptr;
}

} // namespace

GamutDrawingFactory* factory()
{
    // A failed load is kept as well: later calls return null without another try.
    static GamutDrawingFactory* const once = load();
    return once;
}

} // namespace GamutDrawingModule
