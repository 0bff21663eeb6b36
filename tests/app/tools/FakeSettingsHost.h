// The main window as the settings page's tests see it: it records what the page asks of it.
#pragma once

#include "tools/SettingsPageHost.h"

#include <QStringList>

#include <utility>

struct FakeSettingsHost : SettingsPageHost {
    struct Log {
        QStringList calls;
        CommandLineConnection commandLine;
    };
    explicit FakeSettingsHost(Log& log) : log(log) {}

    CommandLineConnection takeCommandLineConnection() override { return std::exchange(log.commandLine, {}); }
    void updateConnectionTypeLabel() override { log.calls << QStringLiteral("connection label"); }
    QString discoverInstrumentAddress() override { return QStringLiteral("10.0.0.7"); }
    void connectCloudAccount(const QString& account, const QString& password, bool testOnly) override
    {
        log.calls << QStringLiteral("%1 %2 %3").arg(testOnly ? "test" : "sign in", account, password);
    }
    void closeProgram() override { log.calls << QStringLiteral("close"); }

    Log& log;
};
