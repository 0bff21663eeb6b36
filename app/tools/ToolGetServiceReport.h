// The service report tool: the connected instrument tests itself into a report in the
// ServiceReport folder while a busy load window with Cancel is shown; a network unit's extended
// archive gains the report as an entry; the analyzer or the folder may be opened afterwards.
#pragma once

#include "tools/ServiceToolLinks.h"
#include "tools/ToolPage.h"

#include <QPointer>

#include <memory>

namespace Ui {
class UI_ToolsStep_GetServiceReport;
}
class ToolGetServiceReportThread;

class ToolGetServiceReport : public ToolPage {
    Q_OBJECT
public:
    // offerFullReport: the connected unit is of the pvq line, whose full report includes the
    // sensing unit's data.
    ToolGetServiceReport(ServiceToolLinks links, bool offerFullReport, QWidget* parent = nullptr);
    ~ToolGetServiceReport() override;

    bool busy() const override { return running; }
    Ui::UI_ToolsStep_GetServiceReport& form() const { return *ui; }

    // The report's path for a typed name; empty when the name could leave the ServiceReport folder.
    static QString reportPathFor(const QString& name, const QDateTime& now);

public slots:
    void cancelWizard();
    void getServiceReport();
    void serviceReportCreated(int nRetv, QString filePath, bool linkLost = false);
    void serviceReportCreationStarted();
    void cancelServiceReportGeneration();

private:
    void setProgressShown(bool shown);
    void tell(const QString& text, bool critical = false);
    // A report file the library did not finish is renamed so that nothing takes it for a report;
    // returns its new path, empty when there was none.
    static QString setAsideIncompleteReport(const QString& filePath);

    ServiceToolLinks links;
    std::unique_ptr<Ui::UI_ToolsStep_GetServiceReport> ui;
    bool pvq;
    bool running = false;
    // The user pressed Cancel in this run; the library's own cancel flag is also set when the link
    // is lost, which is a failure to report.
    bool userCancelled = false;
};
