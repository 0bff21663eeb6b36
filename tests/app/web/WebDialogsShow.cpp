// Screenshots of the online charts dialog (list and details from the web stub) and of the chart
// information dialog, for a person to look at. Usage: WebDialogsShow <output folder>
#include "../chart/ShowProgram.h"

#include "support/WebStub.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartInfo.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "web/ChartDownload.h"
#include "web/WebServiceContext.h"

#include "ui_ChartDownload.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {

// The rule names the form's action instead of a path, which tells the list request from the
// details request.
QJsonObject answer(const char* action, const QString& body)
{
    return QJsonObject{{QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QString::fromLatin1(action)}}},
        {QStringLiteral("body"), body}};
}

} // namespace

// Exit codes: 2 when the program cannot be used as called, 3 when the web stub does not start, 1
// when a wait or a picture failed, 0 when all went well.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    tessora::test::WebStub stub;
    if (!stub.started())
        return 3;
    // Both settings must be in place before requestChartList(), so that the request goes to the
    // stub.
    Settings::setValue(Settings::WebMakerServer, stub.baseUrl());
    Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
    stub.script({answer("listcharts", QStringLiteral(
                     "<response action=\"listcharts\"><c name=\"IT8.7-4 CMYK\" date=\"2024-05-01\" id=\"11\"/>"
                     "<c name=\"ECI2002 random\" date=\"2024-02-02\" id=\"12\"/><c name=\"Quenvari Pivra calibration\" "
                     "date=\"2023-11-20\" id=\"13\"/></response>")),
        answer("chartinfo", QStringLiteral(
                   "<response action=\"chartinfo\"><v name=\"targetversion\" value=\"2.1\"/>"
                   "<v name=\"devicepivra\" value=\"1\"/><v name=\"deviceqmx\" value=\"1\"/><v name=\"patchsizex\" value=\"6000\"/>"
                   "<v name=\"patchsizey\" value=\"6000\"/><v name=\"numberofpatches\" value=\"1617\"/>"
                   "<v name=\"numberofpages\" value=\"2\"/><v name=\"pagesize.x\" value=\"297000\"/>"
                   "<v name=\"pagesize.y\" value=\"210000\"/><v name=\"comment\" value=\"Printed on coated stock; "
                   "let the sheets dry for an hour before measuring.\"/></response>"))});

    bool ok = true;
    // The dialog is given one chart name in lower case with a date in 2020, older than the
    // 2024-05-01 of the list, and the wait below still expects all three charts.
    ChartDownload download({{QStringLiteral("it8.7-4 cmyk"), QDate(2020, 1, 1)}}, Utils::ChartKind);
    download.move(40, 40);
    download.show();
    download.requestChartList();
    // waitFor stands left of && ok so that it runs even after an earlier failure; the other way
    // round the step would be skipped.
    ok = waitFor([&] { return download.chartsLeft() == 3; }, 20000) && ok;
    download.form()->tableWidgetCharts->selectRow(0);
    // The details of the selected row arrive later. Until then the label shows a dash, and a
    // picture taken too early would miss them.
    ok = waitFor([&] { return download.form()->labelPatchSize->text() != QLatin1String("-"); }, 20000) && ok;
    ok = show.grabScreen(QStringLiteral("chart-download"), QSize(1366, 768)) && ok;
    download.hide();

    Chart chart;
    chart.targetversion = QStringLiteral("1.4");
    chart.deviceqmx = chart.deviceqmxvq = chart.devicepivra = true;
    chart.patchsizex = chart.patchsizey = 6.0;
    chart.numberofpatches = 1617;
    chart.numberofpages = 2;
    chart.comment = QStringLiteral("IT8.7-4 on two A4 pages.");
    ChartInfo info;
    // info gets the address of chart, which is declared first and so is destroyed after info.
    info.setChart(&chart);
    info.move(40, 40);
    info.show();
    ok = show.grabScreen(QStringLiteral("chart-info"), QSize(1366, 768)) && ok;
    if (!ok)
        std::fprintf(stderr, "a dialog did not fill or could not be saved\n");
    return ok ? 0 : 1;
}
