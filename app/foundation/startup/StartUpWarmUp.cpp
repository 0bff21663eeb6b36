#include "foundation/StartUpWarmUp.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

StartUpWarmUp::StartUpWarmUp(std::function<void()> work)
    : thread_(std::move(work))
{
}

StartUpWarmUp::StartUpWarmUp(StartUpWarmUp& before, std::function<void()> work)
    : thread_([&before, work = std::move(work)] {
        before.thread_.join();
        work();
    })
{
}

StartUpWarmUp::~StartUpWarmUp() = default;

void readFontConfiguration()
{
    // Loaded once per process, safely from any thread; Qt's own call then finds it loaded.
    FcInit();
}

void fillFontDatabase()
{
    // The font database and the fallback lists of a family are the program's, shared by its threads
    // and guarded by Qt; the fonts themselves are opened by each thread for itself, so only the
    // lists are worked out ahead. A label asks for both: for its line height, whatever the script,
    // and for the width of its (Latin) text.
    const QFontMetrics metrics(QGuiApplication::font());
    metrics.height();
    metrics.horizontalAdvance(QStringLiteral("Tessora"));
}

void loadImageFormatPlugins()
{
    // Asking for a reader of a named format asks every plugin first; the plugins are shared, and
    // their loader is safe to use from any thread.
    QBuffer nothing;
    QImageReader reader(&nothing, "png");
    reader.canRead();
}
