/*
 * Delivers every event through one trap around QApplication's own delivery. An exception that
 * escapes a handler becomes a single message naming the error, the event class and the receiver;
 * that message goes to the error log, a box tells the user, and qFatal then ends the program with
 * the same text. The constructor also installs the accessibility support for checkable buttons.
 */
#include "foundation/GApplication.h"

#include "foundation/CheckableButtonAccessible.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

// The run-time class name of an event, readable.
QByteArray eventClassName(const QEvent* event)
{
    const char* mangled = typeid(*event).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free below; on failure it gives
    // null, which free accepts, and the raw name is used.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QByteArray name(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

} // namespace

GApplication::GApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    CheckableButtonAccessible::install();
}

bool GApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        message = QString::asprintf("Error %s sending event %s to object %s (%s)", e.what(),
                                    eventClassName(event).constData(), receiver->objectName().toLocal8Bit().constData(),
                                    receiver->metaObject()->className());
    } catch (...) {
        message = QString::asprintf("Error <unknown> sending event %s to object %s (%s)",
                                    eventClassName(event).constData(), receiver->objectName().toLocal8Bit().constData(),
                                    receiver->metaObject()->className());
    }
    writeErrorLog(message);
    PromptService::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Application closed unexpectedly"));
    // Does not return, which is why no value follows for the caller.
    qFatal("%s", qPrintable(message));
}
