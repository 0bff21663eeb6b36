// A main window stand-in for the tools page: records titles and service-control changes and
// answers the instrument questions from fields a test sets.
#pragma once

#include "tools/ToolsPageHost.h"

#include <QObject>
#include <QStringList>

// Emits what the main window emits towards the tools page.
class FakeMainWindowSignals : public QObject {
    Q_OBJECT
signals:
    void advancedModeSelected(bool easyMode);
    void instrumentConnectionEnd(bool connected);
};

class FakeToolsHost : public ToolsPageHost {
public:
    struct State {
        QStringList titles;
        QList<bool> serviceControls;
        bool easy = true;
        ToolsInstrument instrument;
        QMap<QString, QString> units;
        QString programFolder;
        bool mainWindowClosed = false;
        FakeMainWindowSignals signalSource;
    };
    explicit FakeToolsHost(State& state) : state(state) {}

    void setTitle(const QString& title) override { state.titles << title; }
    void setServiceControlsEnabled(bool enabled) override { state.serviceControls << enabled; }
    bool easyMode() const override { return state.easy; }
    ToolsInstrument instrument() const override { return state.instrument; }
    QMap<QString, QString> readUnitFirmwareVersions() const override { return state.units; }
    QObject* signalSource() override { return &state.signalSource; }
    QString programFolder() const override { return state.programFolder; }
    void closeMainWindow() override { state.mainWindowClosed = true; }

private:
    State& state;
};
