#include "foundation/QtPlatforms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <system_error>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

// The value after the last of the options `names` (each taking one), as Qt reads its own options.
QByteArray optionValue(const QList<QByteArray>& arguments, std::initializer_list<const char*> names)
{
    QByteArray value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        for (const char* name : names) {
            if (arguments.at(i) == name) {
                value = arguments.at(++i);
                break;
            }
        }
    }
    return value;
}

QByteArray platformList(const QList<QByteArray>& arguments, bool* named)
{
    const QByteArray option = optionValue(arguments, {"-platform", "--platform"});
    const QByteArray environment = qgetenv("QT_QPA_PLATFORM");
    *named = !option.isEmpty() || !environment.isEmpty();
    if (!option.isEmpty())
        return option;
    if (!environment.isEmpty())
        return environment;
    QList<QByteArray> order;
    if (qEnvironmentVariableIsSet("DISPLAY"))
        order << "xcb";
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        order.prepend("wayland");
    if (!order.contains("xcb"))
        order << "xcb";
    return order.join(';');
}

// Whether a platform plugin of that key is where Qt looks for one.
bool pluginInstalled(const QByteArray& key, const QList<QByteArray>& arguments)
{
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) {
        for (const QJsonValue name : plugin.metaData().value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
            if (name.toString().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return true;
    }
    QStringList folders;
    QByteArray own = optionValue(arguments, {"-platformpluginpath", "--platformpluginpath"});
    if (own.isEmpty())
        own = qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << QFile::decodeName(own);
    for (const QByteArray& path : qgetenv("QT_PLUGIN_PATH").split(':'))
        if (!path.isEmpty())
            folders << QFile::decodeName(path) + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    folders << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/platforms");
    for (const QString& folder : std::as_const(folders)) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            const QJsonObject data = QPluginLoader(file.absoluteFilePath()).metaData();
            for (const QJsonValue name : data.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
                if (name.toString().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

enum class XAnswer { Opened, Refused, Silent };

// Opens and closes a connection to the X display, within a bound: a server (or anything else at its
// socket) that takes the connection and never answers its setup would hold xcb_connect, and with it
// the run, for good. The connection is made on a thread of its own that is left behind when the bound
// passes; the run then ends without Qt ever connecting there. A server at work answers at once; the
// bound leaves a loaded machine room.
XAnswer xDisplayOpens(const QByteArray& display)
{
    struct Attempt {
        std::mutex lock;
        std::condition_variable done;
        std::optional<bool> opened;
    };
    const auto attempt = std::make_shared<Attempt>();
    try {
        std::thread([attempt, display] {
            xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
            const bool opened = xcb_connection_has_error(connection) == 0;
            xcb_disconnect(connection);
            const std::lock_guard<std::mutex> hold(attempt->lock);
            attempt->opened = opened;
            attempt->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return XAnswer::Refused; // no thread to be had: nothing else would open the display either
    }
    constexpr auto AnswerBound = std::chrono::seconds(10);
    std::unique_lock<std::mutex> hold(attempt->lock);
    if (!attempt->done.wait_for(hold, AnswerBound, [&attempt] { return attempt->opened.has_value(); }))
        return XAnswer::Silent;
    return *attempt->opened ? XAnswer::Opened : XAnswer::Refused;
}

// Whether the X display opens: "-display" names it, else DISPLAY.
QString xFailure(const QList<QByteArray>& arguments, bool waylandTried, bool named)
{
    QByteArray display = optionValue(arguments, {"-display", "--display"});
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        return named || waylandTried ? QStringLiteral("the platform xcb needs DISPLAY, which is not set")
                                     : QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    switch (xDisplayOpens(display)) {
    case XAnswer::Opened: return {};
    case XAnswer::Refused: return QStringLiteral("the display \"%1\" cannot be opened").arg(QFile::decodeName(display));
    case XAnswer::Silent: break;
    }
    return QStringLiteral("the display \"%1\" takes the connection but does not answer").arg(QFile::decodeName(display));
}

// Whether a Wayland compositor answers at the socket: it takes the connection and answers the
// display's first request (a sync) with a whole message header, all within one bound from the start.
// A socket that takes connections and never answers, or answers a few bytes and stalls, would hold
// Qt's Wayland platform for ever; a compositor at work answers at once.
bool compositorAnswers(const QByteArray& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Non-blocking from the start: a listener whose queue is full refuses at once instead of holding
    // the connect.
    const int link = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (link < 0)
        return false;
    constexpr auto AnswerBound = std::chrono::milliseconds(1500);
    const auto deadline = std::chrono::steady_clock::now() + AnswerBound;
    // wl_display (object 1), request sync (opcode 0) of 12 bytes, its callback object 2.
    const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
    bool answered = false;
    if (::connect(link, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::send(link, sync, sizeof sync, MSG_NOSIGNAL) == ssize_t(sizeof sync)) {
        // The header of the answer: object id, then size and opcode.
        char header[8];
        std::size_t received = 0;
        while (received < sizeof header) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd waiting = {link, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready != 1)
                break;
            const ssize_t got = ::recv(link, header + received, sizeof header - received, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (got <= 0)
                break; // closed, or a failure
            received += std::size_t(got);
        }
        answered = received == sizeof header;
    }
    ::close(link);
    return answered;
}

// What keeps the Wayland platform from opening; empty when a compositor answers.
QString waylandFailure()
{
    // A socket handed over by the caller is the compositor's.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {};
    const QByteArray name = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArray("wayland-0") : qgetenv("WAYLAND_DISPLAY");
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
        if (folder.isEmpty())
            return QStringLiteral("the Wayland display \"%1\" lies in XDG_RUNTIME_DIR, which is not set").arg(QFile::decodeName(name));
        path = folder + '/' + name;
    }
    return compositorAnswers(path) ? QString()
                                   : QStringLiteral("no Wayland compositor answers at \"%1\"").arg(QFile::decodeName(path));
}

} // namespace

QByteArray firstOpenablePlatform(const QList<QByteArray>& arguments, QStringList* causes)
{
    bool named = false;
    causes->clear();
    bool waylandTried = false;
    for (const QByteArray& candidate : platformList(arguments, &named).split(';')) {
        // "name:option:option", empty words skipped, the name in any case.
        QByteArray key;
        for (const QByteArray& word : candidate.split(':')) {
            if (!word.isEmpty()) {
                key = word.toLower();
                break;
            }
        }
        if (key.isEmpty())
            continue;
        QString cause;
        if (!pluginInstalled(key, arguments))
            cause = QStringLiteral("Qt's platform plugin \"%1\" is not installed").arg(QString::fromLatin1(key));
        else if (key == "xcb")
            cause = xFailure(arguments, waylandTried, named);
        else if (key.startsWith("wayland"))
            cause = waylandFailure();
        if (cause.isEmpty())
            return candidate;
        waylandTried = waylandTried || key.startsWith("wayland");
        *causes << cause;
    }
    if (causes->isEmpty())
        *causes << QStringLiteral("QT_QPA_PLATFORM or -platform names no platform");
    return {};
}

QStringList unopenablePlatforms(const QList<QByteArray>& arguments)
{
    QStringList causes;
    return firstOpenablePlatform(arguments, &causes).isEmpty() ? causes : QStringList();
}
