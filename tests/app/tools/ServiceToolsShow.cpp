// Screenshots of the service tools' pages: the analyzer with the fixture's coloured table at
// 1366x768, the service report page of a pvq unit while a report runs, and the configuration
// upload page with its progress, and the busy window of a running report.
#include "app/chart/ShowProgram.h"

#include "foundation/LoadWindow.h"
#include "foundation/Utils.h"
#include "tools/ToolGetServiceReport.h"
#include "tools/ToolInstrumentConfiguration.h"
#include "tools/ToolServiceReportAnalyzer.h"
#include "ui_ToolGetServiceReport.h"
#include "ui_ToolInstrumentConfiguration.h"

#include <QFile>

int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    const QString fixtures = QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/servicereport/");
    const QString reference = Utils::GetConfigFilesFolder() + QStringLiteral("/ServiceReportReference_ZudiruvQMXvq.csv");
    const QString configuration = Utils::GetConfigFilesFolder() + QStringLiteral("/iniMN007030.txt");
    QFile::copy(fixtures + "ServiceReportReference_ZudiruvQMXvq.csv", reference);
    QFile::copy(fixtures + "iniMN007030.txt", configuration);
    QFile::copy(fixtures + "report.txt",
                Utils::GetServiceReportFolder() + QStringLiteral("/Zudiruv_ServiceReport-2026121411000000.txt"));

    ServiceToolLinks links;
    links.referenceFile = [&reference] { return reference; };
    links.configurationFile = [&configuration](bool* found, bool) {
        *found = true;
        return configuration;
    };
    bool ok = true;
    {
        ToolServiceReportAnalyzer analyzer(links);
        analyzer.resize(1366, 768);
        analyzer.show();
        analyzer.startCheck();
        analyzer.refresh();
        ok = program.grabWindow(&analyzer, QStringLiteral("service-report-analyzer")) && ok;
    }
    {
        ToolGetServiceReport report(links, true);
        report.resize(1366, 768);
        report.show();
        // As while a report runs: the progress row shown, the button off.
        report.form().lblServiceReportInProgress->show();
        report.form().lblServiceReportStart->show();
        report.form().pushButtonGetServiceReport->setEnabled(false);
        ok = program.grabWindow(&report, QStringLiteral("service-report")) && ok;
    }
    {
        // The busy window of a running report, with its wait text whole.
        LoadWindow* window = showBusyLoadWindow(false);
        window->show();
        showLoadWindowTask(QCoreApplication::translate("ToolGetServiceReport",
                                                       "Creating service report.\nPlease wait up to 20 minutes to complete."));
        ok = program.grabWindow(window, QStringLiteral("service-report-busy")) && ok;
        closeLoadWindow();
    }
    {
        ToolInstrumentConfiguration upload(links);
        upload.resize(1366, 768);
        upload.show();
        upload.form().widgetProgressHolder->show();
        upload.progressSet(40);
        ok = program.grabWindow(&upload, QStringLiteral("configuration-upload")) && ok;
    }
    return ok ? 0 : 1;
}
