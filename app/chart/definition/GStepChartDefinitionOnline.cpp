// The online chart list: how many of the charts repository's charts are new here, and the download
// dialog. Both are slots that only a caller naming them starts.
#include "chart/definition/GStepChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "chart/definition/ChartCollection.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "web/ChartDownload.h"
#include "web/OnlineChartDocuments.h"
#include "web/SafeXml.h"
#include "web/WebServiceContext.h"
#include "wizard/GBaseWizard.h"

#include <QDomDocument>
#include <QPointer>
#include <QTimer>

namespace {

// The repository's word for the kind of the wizard's job; only chart and output-control lists are asked.
QString onlineChartType(const GBaseWizard* wizard)
{
    const int kind = wizard && wizard->job ? wizard->job->kind : 0;
    if (kind == Utils::ChartKind)
        return QStringLiteral("chart");
    if (kind == Utils::VltKind)
        return QStringLiteral("vlt");
    return {};
}

QList<LocalChart> localCharts(const ChartCollection* charts)
{
    QList<LocalChart> local;
    if (charts)
        for (const ChartNameDate& entry : charts->nameDateList(true))
            local << LocalChart{entry.name, entry.date};
    return local;
}

} // namespace

void GStepChartDefinition::showOnlineChartCount(int n)
{
    ui->pushButtonGetCharts->setEnabled(n > 0);
    ui->pushButtonGetCharts->setText(n < 0 ? tr("Online charts unavailable")
                                           : tr("%1 new charts available online").arg(n > 0 ? QString::number(n) : tr("No")));
}

void GStepChartDefinition::StartOnlineCheck()
{
    if (onlineCheckTimer) {
        onlineCheckTimer->stop();
        delete onlineCheckTimer;
        onlineCheckTimer = nullptr;
    }
    QPointer<GStepChartDefinition> step(this);
    WebServiceContext::instance().postChartListCheck(onlineChartType(wizard), this, [step](const QByteArray& answer) {
        if (step)
            parseOnlineChartList(step, answer);
    });
}

void parseOnlineChartList(GStepChartDefinition* step, const QByteArray& answer)
{
    if (!step)
        return;
    // An answer with a document type declaration is refused whole: no entity is ever expanded or fetched.
    QDomDocument document;
    if (!SafeXml::read(answer, document))
        document = QDomDocument();
    const std::optional<QList<OnlineChart>> fresh = newOnlineCharts(document, localCharts(step->collection()));
    step->showOnlineChartCount(fresh ? static_cast<int>(fresh->size()) : -1);
}

void GStepChartDefinition::OnGetCharts()
{
    const int kind = wizard && wizard->job ? wizard->job->kind : 0;
    ChartDownload dialog(localCharts(collection()), kind, this);
    dialog.requestChartList();
    PromptService::exec(dialog);
    if (ChartCollection* charts = collection()) {
        charts->reload();
        fillChartList();
    }
    const int left = dialog.chartsLeft();
    ui->pushButtonGetCharts->setEnabled(left > 0);
    ui->pushButtonGetCharts->setText(tr("%1 new charts available online").arg(left >= 1 ? QString::number(left) : tr("No")));
    const QString downloaded = dialog.downloadedChartName();
    if (!downloaded.isEmpty()) {
        // No match selects nothing, which empties the form as for a chart of the user's own.
        ui->comboBoxSelectChart->setCurrentIndex(ui->comboBoxSelectChart->findText(downloaded, Qt::MatchFixedString));
    }
}
