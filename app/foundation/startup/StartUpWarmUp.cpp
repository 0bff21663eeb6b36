#include "foundation/StartUpWarmUp.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

StartUpWarmUp::StartUpWarmUp(std::function<void()> work)
    : thread_(std::move(work))
{
}

StartUpWarmUp::~StartUpWarmUp() = default;

void fillFontDatabase()
{
    // The font configuration, the font database and the fallback lists of a family are the
    // program's, shared by its threads and guarded by fontconfig and Qt; the fonts themselves are
    // opened by each thread for itself, so only the lists are worked out ahead. A label asks for
    // the lists twice: for its line height, whatever the script, and for the width of its (Latin)
    // text.
    const QFontMetrics metrics(QGuiApplication::font());
    metrics.height();
    metrics.horizontalAdvance(QStringLiteral("Tessora"));
}

void connectSessionBus()
{
    // The bus's connection is made once for the program, on Qt's bus thread; whoever asks first
    // waits for it, and later askers take it as it is.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QDBusConnection::sessionBus();
}

void loadImageFormatPlugins()
{
    // Asking for a reader of a named format asks every plugin first; the plugins are shared, and
    // their loader is safe to use from any thread.
    QBuffer nothing;
    QImageReader reader(&nothing, "png");
    reader.canRead();
}
