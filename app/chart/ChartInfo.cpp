/*
 * Shows a chart's definition as plain text in a dialog with a Close button. setChart builds the
 * whole text at once and keeps no pointer to the chart, so a later change to the chart appears
 * only after another call.
 */
#include "chart/ChartInfo.h"

#include "chart/Chart.h"
#include "chart/PatchPitch.h"

#include <QDialogButtonBox>
#include <QTextEdit>
#include <QVBoxLayout>

ChartInfo::ChartInfo(QWidget* parent)
    : QDialog(parent)
    , text(new QTextEdit(this))
{
    setWindowTitle(tr("Chart Info"));
    text->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it raises rejected and never accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(420, 300);
}

void ChartInfo::setChart(const Chart* chart)
{
    if (!chart) {
        text->clear();
        return;
    }
    QStringList models;
    const struct {
        bool suits;
        const char* name;
    } lines[] = {{chart->deviceqmx, "QMX"}, {chart->deviceqmxvq, "QMX vq"}, {chart->devicepivra, "Pivra"},
        {chart->devicenox, "Nox"}, {chart->devicequillor, "Quillor"}};
    // Names are joined in table order: a chart with deviceqmx and devicenox set lists "QMX, Nox",
    // and one with no flag set leaves the list empty.
    for (const auto& line : lines)
        if (line.suits)
            models << QString::fromLatin1(line.name);
    QString body;
    body += tr("Chart: %1").arg(chart->name) + QLatin1Char('\n');
    body += tr("Version: %1").arg(chart->targetversion) + QLatin1Char('\n');
    body += tr("Instruments: %1").arg(models.join(QStringLiteral(", "))) + QLatin1Char('\n');
    body += tr("Patch size: %1 x %2 mm").arg(oneDecimal(chart->patchsizex), oneDecimal(chart->patchsizey)) + QLatin1Char('\n');
    body += tr("Patches: %1 x %2, %3 in all").arg(chart->patchesx).arg(chart->patchesy).arg(chart->numberofpatches) + QLatin1Char('\n');
    body += tr("Pages: %1").arg(chart->numberofpages) + QLatin1Char('\n');
    body += tr("Page size: %1 x %2 mm").arg(chart->pagesize.x).arg(chart->pagesize.y);
    text->setPlainText(body);
}
