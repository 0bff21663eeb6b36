/*
 * Shows the main values of one chart as text in a dialog, copying them in setChart without keeping
 * a pointer to the chart, which may therefore be deleted while the dialog is still open.
 */
#include "chart/definition/ChartInfo.h"

#include "ui_ChartInfo.h"

#include "chart/definition/Chart.h"
#include "web/OnlineChartDocuments.h"

ChartInfo::ChartInfo(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_ChartInfo>())
{
    ui->setupUi(this);
    ui->plainTextEditComment->setReadOnly(true);
}

ChartInfo::~ChartInfo() = default;

void ChartInfo::setChart(const Chart* chart)
{
    const QList<QLabel*> values = {ui->labelVersion, ui->labelDevices, ui->labelPatchSize, ui->labelPatches,
        ui->labelPages, ui->labelPageSize};
    if (!chart) {
        for (QLabel* value : values)
            value->clear();
        return;
    }
    QStringList devices;
    // Pairs each device flag with the name shown for it, in display order; a chart with deviceqmx
    // and devicepivra set reads "QMX; Pivra", and one without flags gives an empty text.
    const struct {
        bool suits;
        const char* name;
    } lines[] = {{chart->deviceqmx, "QMX"}, {chart->deviceqmxvq, "QMX vq"}, {chart->devicepivra, "Pivra"},
        {chart->devicenox, "Zudiruvnox"}, {chart->devicequillor, "Zudiruvnox Quillor"}};
    for (const auto& line : lines)
        if (line.suits)
            devices << QString::fromLatin1(line.name);
    ui->labelVersion->setText(chart->targetversion);
    ui->labelDevices->setText(devices.join(QStringLiteral("; ")));
    ui->labelPatchSize->setText(millimetreSize(chart->patchsizex, chart->patchsizey));
    ui->labelPatches->setText(QString::number(chart->numberofpatches));
    ui->labelPages->setText(QString::number(chart->numberofpages));
    ui->labelPageSize->setText(millimetreSize(chart->pagesize.x, chart->pagesize.y));
    ui->plainTextEditComment->insertPlainText(chart->comment);
}
