// What a command-line run finds of the platforms Qt would try, before Qt tries them: one cause for
// each that would not open, in Qt's order, and none as soon as one would.
#include "foundation/QtPlatforms.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

const char* const Variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"};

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
