// The main window as the tools page sees it.
#pragma once

#include "tools/ToolsPageHost.h"

class Tessora;

class MainWindowToolsHost : public ToolsPageHost {
public:
    explicit MainWindowToolsHost(Tessora* mainWindow) : mainWindow(mainWindow) {}

    void setTitle(const QString& title) override;
    void setServiceControlsEnabled(bool enabled) override;
    bool easyMode() const override;
    ToolsInstrument instrument() const override;
    QMap<QString, QString> readUnitFirmwareVersions() const override;
    QObject* signalSource() override;
    QString programFolder() const override;
    void closeMainWindow() override;

private:
    // Not owned, and may be null: setters and closing then do nothing, easyMode() answers false
    // and signalSource() hands the null on, so its caller must allow for it.
    Tessora* mainWindow;
};
