// The tools page: one tile per tool on its first page. A tile checks the instrument before its
// tool opens, opens the tool as a page of the page's own step stack, or runs an action at once
// (the chart generator, the profiles folder). Leaving the page is refused while a tool is busy and
// closes every tool.
#pragma once

#include "foundation/WorkflowPage.h"
#include "tools/ToolRegistry.h"

#include <QList>
#include <QPointer>

#include <array>
#include <memory>

namespace Ui {
class UI_ToolsBase;
}
class FlowLayout;
class QVBoxLayout;
class ToolPage;
class ToolsPageHost;
class ToolTile;
class WizardSteps;

class ToolsWizard : public WorkflowPage {
    Q_OBJECT

public:
    explicit ToolsWizard(std::unique_ptr<ToolsPageHost> host, QWidget* parent = nullptr);
    ~ToolsWizard() override;

    bool showsStepRow() const override { return false; }
    void enterPage() override { showStartPage(); }
    bool leavePage(bool closing) override;
    void keyPressed(QObject* target, int key, bool isKeyRelease) override;
    void configurationDownloaded(bool downloaded) override;
    // A tool open on its calibration takes the instrument: no connecting or disconnecting.
    bool allowsConnectionChange() const override;

    bool isToolRunning() const;
    bool mayLeave() const { return true; }
    void closeTools();
    void showStartPage();

    WizardSteps* stepStack() const { return steps; }
    ToolPage* openTool(ToolKind kind) const;
    // The tiles in table order (both lists), and the advanced ones alone.
    QList<ToolTile*> allTiles() const { return tileOrder; }
    QList<ToolTile*> advancedTileList() const { return advancedTiles; }

    // The folder the profiles button opens: the user's colour folder when it exists, else the
    // system's.
    static QString profilesFolder();

public slots:
    void measurementsSelected();
    bool cancelWizard();
    void profilesExplorerSelected();
    void uploadConfigurationSelected();
    void showStatistics();
    void firmwareUpdate();
    void serviceReportAnalyzer();
    void getServiceReport();
    void serviceMeasurementAnalyzer();
    void commandModeTool();
    void plaxigen();
    void chkUpdateTool();
    void noxExplorerTool();
    void screenshotViewerTool();
    void calibrationTool();
    void advancedModeSelected(bool easyMode);

private:
    void buildTiles();
    // Deletes an open tool of the kind, makes a new one and shows its page (a placeholder under the
    // tool's name when the tool is not in this build). A title goes to the main window's title label.
    ToolPage* openToolPage(ToolKind kind, const QString& name, const QString& title, ToolOpening opening = {});
    void deleteTool(ToolKind kind);
    bool requireConnection() const;
    void tell(const QString& text) const;

    std::unique_ptr<ToolsPageHost> host;
    std::unique_ptr<Ui::UI_ToolsBase> ui;
    QVBoxLayout* pageLayout = nullptr;
    WizardSteps* steps = nullptr;
    QWidget* firstPage = nullptr;
    FlowLayout* tileLayout = nullptr;
    std::array<QPointer<ToolPage>, ToolKindCount> tools;
    QList<ToolTile*> tiles;
    QList<ToolTile*> advancedTiles;
    QList<ToolTile*> tileOrder;
};

// The one tools page; set by its constructor, cleared by its destructor. The service-report tool
// opens the analyzer through it.
extern ToolsWizard* toolsPageInstance;
