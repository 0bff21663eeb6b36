// What a command-line run finds of the platforms Qt would try, before Qt tries them: one cause for
// each that would not open, in Qt's order, and none as soon as one would.
#include "foundation/QtPlatforms.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* const Variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM_PLUGIN_PATH"};

// The environment of a case: every variable above unset but those given; the test's own comes back.
class Environment {
public:
    explicit Environment(const std::map<const char*, QByteArray>& set)
    {
        for (const char* name : Variables) {
            kept_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
            qunsetenv(name);
        }
        for (const auto& [name, value] : set)
            qputenv(name, value);
    }
    ~Environment()
    {
        for (const auto& [name, value] : kept_)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

private:
    std::map<const char*, std::optional<QByteArray>> kept_;
};

// A display name that no X server holds, from `from` on: neither its socket nor its lock file is there.
QByteArray unusedDisplay(int from)
{
    for (int number = from; number < 6000; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return ":" + QByteArray::number(number);
    }
    return {};
}

QString cannotOpen(const QByteArray& display)
{
    return "the display \"" + QString::fromLatin1(display) + "\" cannot be opened";
}

} // namespace

TEST(QtPlatforms, EachPlatformQtWouldTryIsAskedInItsOrder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray noXServer = unusedDisplay(5000);
    const QByteArray noOtherXServer = unusedDisplay(noXServer.mid(1).toInt() + 1);
    ASSERT_FALSE(noOtherXServer.isEmpty());
    const struct Case {
        const char* title;
        std::map<const char*, QByteArray> environment;
        QList<QByteArray> arguments;
        QStringList causes;
    } cases[] = {
        {"nothing named", {}, {}, {"neither DISPLAY nor WAYLAND_DISPLAY is set"}},
        {"X named without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}}, {}, {"the platform xcb needs DISPLAY, which is not set"}},
        {"X named by the option", {}, {"IP:h", "-platform", "xcb"}, {"the platform xcb needs DISPLAY, which is not set"}},
        {"the option wins", {{"QT_QPA_PLATFORM", "xcb"}}, {"--platform", "offscreen"}, {}},
        {"an X display no server holds", {{"DISPLAY", noXServer}}, {}, {cannotOpen(noXServer)}},
        {"the display option names it", {{"DISPLAY", noXServer}}, {"-display", noOtherXServer}, {cannotOpen(noOtherXServer)}},
        {"no display needed", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, {}},
        {"a platform Qt does not have", {{"QT_QPA_PLATFORM", "nosuch:opt"}}, {}, {"Qt's platform plugin \"nosuch\" is not installed"}},
        {"one that opens after one that does not", {{"QT_QPA_PLATFORM", "nosuch;OFFSCREEN"}}, {}, {}},
        {"nothing at all named", {{"QT_QPA_PLATFORM", ";"}}, {}, {"QT_QPA_PLATFORM or -platform names no platform"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Environment environment(c.environment);
        EXPECT_EQ(unopenablePlatforms(c.arguments), c.causes);
    }
    // Wayland is tried first, then X: where no compositor answers (or Qt has no Wayland platform),
    // the missing DISPLAY is what ends it.
    const Environment wayland({{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtime.path().toUtf8()}});
    const QStringList causes = unopenablePlatforms({});
    ASSERT_EQ(causes.size(), 2) << causes.join('|').toStdString();
    EXPECT_TRUE(causes[0] == "Qt's platform plugin \"wayland\" is not installed"
                || causes[0] == "no Wayland compositor answers at \"" + runtime.path() + "/wayland-9\"")
        << causes[0].toStdString();
    EXPECT_EQ(causes[1], "the platform xcb needs DISPLAY, which is not set");
}

namespace {

// A Unix socket at `path` that takes connections and answers each first request with `answer`, in
// pieces of `piece` bytes, then stays silent, holding the connection until it is closed at the other
// end or the socket goes with the test.
class Compositor {
public:
    Compositor(const QString& path, QByteArray answer, int piece)
        : answer_(std::move(answer))
        , piece_(piece)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        bound_ = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 8) == 0;
        server_ = std::thread([this] { serve(); });
    }
    ~Compositor()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        server_.join();
    }
    bool bound() const { return bound_; }

private:
    void serve()
    {
        const int link = ::accept(listener_, nullptr, nullptr);
        if (link < 0)
            return;
        char request[12];
        std::size_t got = 0;
        while (got < sizeof request) {
            const ssize_t n = ::recv(link, request + got, sizeof request - got, 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        for (qsizetype at = 0; at < answer_.size(); at += piece_)
            ::send(link, answer_.constData() + at, std::size_t(std::min<qsizetype>(piece_, answer_.size() - at)), MSG_NOSIGNAL);
        // Silent from here: the check's own bound is what ends the wait.
        char rest[64];
        while (::recv(link, rest, sizeof rest, 0) > 0) {
        }
        ::close(link);
    }

    QByteArray answer_;
    int piece_;
    int listener_ = -1;
    bool bound_ = false;
    std::thread server_;
};

} // namespace

// A Wayland display whose socket answers part of the first message header and stalls, or answers
// nothing, is none: the check gives up within its bound (a second and a half; the test leaves a loaded
// machine room) and X is tried next. One that answers a whole header, in pieces too, is a display.
TEST(QtPlatforms, AWaylandDisplayThatStallsIsGivenUpWithinABound)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socketPath = runtime.path() + QStringLiteral("/wayland-t");
    const Environment wayland({{"WAYLAND_DISPLAY", "wayland-t"},
                               {"XDG_RUNTIME_DIR", runtime.path().toUtf8()},
                               {"QT_QPA_PLATFORM_PLUGIN_PATH", FAKE_PLATFORMS_DIR}});
    const QByteArray header("\x02\x00\x00\x00\x0c\x00\x00\x00", 8);
    const struct {
        const char* title;
        QByteArray answer;
        int piece;
        bool display;
    } cases[] = {
        {"four bytes of the eight, then silence", header.left(4), 4, false},
        {"nothing", {}, 1, false},
        {"a whole header", header, 8, true},
        {"a whole header a byte at a time", header, 1, true},
    };
    constexpr qint64 BoundMs = 10000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(socketPath);
        const Compositor compositor(socketPath, c.answer, c.piece);
        ASSERT_TRUE(compositor.bound());
        QElapsedTimer clock;
        clock.start();
        const QStringList causes = unopenablePlatforms({});
        EXPECT_LT(clock.elapsed(), BoundMs);
        if (c.display) {
            EXPECT_EQ(causes, QStringList{});
            continue;
        }
        ASSERT_EQ(causes.size(), 2) << causes.join('|').toStdString();
        EXPECT_EQ(causes[0], "no Wayland compositor answers at \"" + socketPath + "\"");
        EXPECT_EQ(causes[1], "the platform xcb needs DISPLAY, which is not set");
    }
}

// Where Wayland does not open and X does, the platform that opens is the one named: Qt then tries no
// other first.
TEST(QtPlatforms, ThePlatformThatOpensIsNamedWhereAnEarlierOneDoesNot)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const Environment environment({{"WAYLAND_DISPLAY", "wayland-none"},
                                   {"XDG_RUNTIME_DIR", runtime.path().toUtf8()},
                                   {"QT_QPA_PLATFORM", "wayland;offscreen:x=1"}});
    QStringList causes;
    EXPECT_EQ(firstOpenablePlatform({}, &causes), QByteArray("offscreen:x=1"));
    EXPECT_EQ(causes.size(), 1) << causes.join('|').toStdString();
}
