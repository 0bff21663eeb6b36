#include "nox/UnitWarningRelay.h"

#include "foundation/GThread.h"
#include "foundation/Logs.h"

#include <QCoreApplication>
#include <QSemaphore>

namespace UnitWarningRelay {

namespace {

WarningBox& installedBox()
{
    static WarningBox box;
    return box;
}

} // namespace

void setWarningBox(WarningBox box) { installedBox() = std::move(box); }

void attach(GThread& worker, const std::shared_ptr<std::atomic<bool>>& abandoned)
{
    QObject::connect(&worker, &GThread::displayZudiruvWarning, &worker, [abandoned](const char* text, char** arguments) {
        QCoreApplication* app = QCoreApplication::instance();
        if (*abandoned || !installedBox() || !app) {
            writeErrorLog(QString::fromLocal8Bit(text ? text : ""));
            return;
        }
        const auto shown = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(app, [text, arguments, shown, abandoned] {
            if (!*abandoned && installedBox())
                installedBox()(text, arguments);
            shown->release();
        }, Qt::QueuedConnection);
        while (!shown->tryAcquire(1, 50))
            if (*abandoned)
                return;
    }, Qt::DirectConnection);
}

} // namespace UnitWarningRelay
