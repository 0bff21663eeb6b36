#include "foundation/StartUpWarmUp.h"

#include <QBuffer>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

StartUpWarmUp::StartUpWarmUp(std::function<void()> work)
    : thread_(std::move(work))
{
}

StartUpWarmUp::~StartUpWarmUp() = default;

void readFontConfiguration()
{
    // Loaded once per process, safely from any thread; Qt's own call then finds it loaded.
    FcInit();
}

void loadImageFormatPlugins()
{
    // Asking for a reader of a named format asks every plugin first; the plugins are shared, and
    // their loader is safe to use from any thread.
    QBuffer nothing;
    QImageReader reader(&nothing, "png");
    reader.canRead();
}
