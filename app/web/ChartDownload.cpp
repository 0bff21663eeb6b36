/*
 * Runs the dialog that offers online charts and fetches the chosen one. Requests for the list, the
 * details and the package go through post, and their answers come back to ReplyFinished. That slot
 * tells a package by its content type and the other two by what their XML holds. A package is
 * saved to the data folder, unpacked from there and deleted again. The row remembered at the start
 * of the download links the answer to its table entry, and the dialog closes itself once that row
 * has been removed.
 */
#include "web/ChartDownload.h"

#include "ui_ChartDownload.h"

#include "web/ChartArchive.h"
#include "web/HttpTransportModule.h"
#include "web/SafeXml.h"
#include "web/WebAccess.h"
#include "web/WebServiceContext.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {
// Marks the replies that carry a chart's details.
constexpr char DetailsReply[] = "tessoraDetailsReply";
} // namespace

// The client belongs to the dialog as its QObject parent. Its one finished signal serves the
// replies of all three kinds of request.
ChartDownload::ChartDownload(const QList<LocalChart>& local, int kind, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_ChartDownload>())
    , local(local)
    , kind(kind)
    , manager(new HttpClient(&HttpTransportModule::factory, this))
{
    ui->setupUi(this);
    connect(manager, &HttpClient::finished, this, &ChartDownload::ReplyFinished);
    connect(ui->pushButtonGetChart, &QPushButton::clicked, this, &ChartDownload::OnDownloadChart);
    connect(ui->tableWidgetCharts, &QTableWidget::itemSelectionChanged, this, &ChartDownload::chartChanged);
}

ChartDownload::~ChartDownload() = default;

QString ChartDownload::chartTypeOf(int kind)
{
    switch (kind) {
    case Utils::ChartKind: return QStringLiteral("chart");
    case Utils::VltKind: return QStringLiteral("vlt");
    case Utils::PictalKind: return QStringLiteral("pictal");
    default: return {};
    }
}

QString ChartDownload::packageFileName(const QByteArray& contentDisposition)
{
    const QString header = QString::fromUtf8(contentDisposition);
    const int open = header.indexOf(QLatin1Char('"'));
    // Both quotes must be present, otherwise the fallback name is used. A quoted "dir\a.zip" gives
    // "a.zip", because backslashes are turned into slashes before the last part is taken.
    const int close = open < 0 ? -1 : header.indexOf(QLatin1Char('"'), open + 1);
    const QString quoted = close < 0 ? QString() : header.mid(open + 1, close - open - 1);
    // Only the base name: the server does not choose the folder.
    const QString base = QString(quoted).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QStringLiteral("unamed.zip");
    return base;
}

// A downloaded chart's row is removed before the dialog closes, so the count no longer includes
// it.
int ChartDownload::chartsLeft() const
{
    return ui->tableWidgetCharts->rowCount();
}

// The first pair must be the action, since its value decides how the reply is marked. Without a
// server address nothing is sent and packageReply stays as it was, which OnDownloadChart relies
// on.
void ChartDownload::post(const QList<QPair<QString, QString>>& fields)
{
    const QUrl url = WebAccess::makerServerUrl(WebServiceContext::ChartsRepositoryPath);
    if (url.isEmpty()) {
        ui->labelStatus->setText(WebAccess::makerServerMissingText());
        return;
    }
    HttpReply* reply = WebAccess::postForm(*manager, url, fields);
    if (fields.value(0).second == QLatin1String("downloadchart"))
        packageReply = reply;
    // A chart's details may arrive after a download's outcome; they must not wipe what it said.
    reply->setProperty(DetailsReply, fields.value(0).second == QLatin1String("chartinfo"));
}

void ChartDownload::requestChartList()
{
    if (!WebAccess::internetAllowed()) {
        ui->labelStatus->setText(tr("The internet connection is switched off in the settings."));
        return;
    }
    ui->labelStatus->setText(tr("Getting list of charts ..."));
    post({{QStringLiteral("action"), QStringLiteral("listcharts")}, {QStringLiteral("ChartType"), chartTypeOf(kind)}});
}

// Writes to row only when something is selected; without a selection the caller's value is left
// alone.
QString ChartDownload::selectedChartId(int* row) const
{
    const QList<QTableWidgetItem*> selected = ui->tableWidgetCharts->selectedItems();
    if (selected.isEmpty())
        return {};
    const int r = selected.first()->row();
    if (row)
        *row = r;
    // showList stores the id in the first column's item, so the id is found there whichever cell
    // was clicked.
    const QTableWidgetItem* nameItem = ui->tableWidgetCharts->item(r, 0);
    return nameItem ? nameItem->data(ChartIdRole).toString() : QString();
}

void ChartDownload::chartChanged()
{
    // The old values are cleared at once, so that the previous chart's details do not stand beside
    // the new selection while the answer is on its way or if it fails.
    showDetails(OnlineChartDetails());
    if (ui->tableWidgetCharts->selectedItems().isEmpty() || !WebAccess::internetAllowed())
        return;
    post({{QStringLiteral("action"), QStringLiteral("chartinfo")}, {QStringLiteral("chartID"), selectedChartId()}});
}

void ChartDownload::OnDownloadChart()
{
    if (ui->tableWidgetCharts->selectedItems().isEmpty() || !WebAccess::internetAllowed())
        return;
    // The row is kept in a member because the selection may change during the transfer, and
    // receivePackage must remove the row that was asked for.
    const QString id = selectedChartId(&selectedRow);
    post({{QStringLiteral("action"), QStringLiteral("downloadchart")}, {QStringLiteral("chartID"), id}});
    // Still null when post could not send; the status then already says why, and the button stays
    // usable.
    if (!packageReply)
        return;
    ui->labelStatus->setText(tr("Getting chart ..."));
    // One package at a time: packageReply and selectedRow can describe a single download only.
    // Each way out of the answer's handling enables the button again, unless the dialog closes.
    ui->pushButtonGetChart->setEnabled(false);
}

void ChartDownload::ReplyFinished(HttpReply* reply)
{
    // The deletion waits for the event loop, so the reply can still be read below. packageReply
    // turns null by itself once the reply is gone.
    reply->deleteLater();
    if (!reply->property(DetailsReply).toBool())
        ui->labelStatus->clear();
    const bool isPackage = reply == packageReply;
    // Parameters are cut off before the comparison: "application/zip; x=1" counts as
    // "application/zip".
    const QString contentType = QString::fromLatin1(reply->rawHeader("Content-Type")).section(QLatin1Char(';'), 0, 0).trimmed();
    if (reply->error() == HttpReply::NoError && contentType.compare(QLatin1String("application/zip"), Qt::CaseInsensitive) == 0) {
        receivePackage(reply);
        return;
    }
    // The package was asked for, but an error or another content type came back.
    if (isPackage) {
        // Without a package the user may try again.
        ui->pushButtonGetChart->setEnabled(true);
        const QString why = reply->error() != HttpReply::NoError ? reply->errorString() : tr("the answer was no chart package");
        writeErrorLog(QStringLiteral("Error: ChartDownload::ReplyFinished: ") + why);
        ui->labelStatus->setText(tr("The chart could not be downloaded: %1").arg(why));
        return;
    }
    if (reply->error() != HttpReply::NoError) {
        writeErrorLog(QStringLiteral("Error: ChartDownload::ReplyFinished: ") + reply->errorString());
        // Missing details leave their values at "-"; the status belongs to the list and the package,
        // and a details answer that comes late must not overwrite theirs.
        if (!reply->property(DetailsReply).toBool())
            ui->labelStatus->setText(tr("The list of online charts is not available: %1").arg(reply->errorString()));
        return;
    }
    QDomDocument document;
    if (!SafeXml::read(reply->readAll(), document))
        return;
    // The request is not consulted here: the document is first tried as a chart list, and only if
    // it is none as a chart's details.
    if (const auto charts = newOnlineCharts(document, local))
        showList(*charts);
    else if (const auto details = onlineChartDetails(document))
        showDetails(*details);
}

void ChartDownload::showList(const QList<OnlineChart>& charts)
{
    QTableWidget* table = ui->tableWidgetCharts;
    table->setRowCount(0);
    for (const OnlineChart& chart : charts) {
        const int row = table->rowCount();
        table->insertRow(row);
        // The table takes ownership of the items given to setItem, so they are not deleted here.
        auto* name = new QTableWidgetItem(chart.name);
        name->setData(ChartIdRole, chart.id);
        table->setItem(row, 0, name);
        table->setItem(row, 1, new QTableWidgetItem(chart.date));
    }
}

void ChartDownload::showDetails(const OnlineChartDetails& details)
{
    ui->labelVersion->setText(details.version);
    ui->labelDevices->setText(details.devices);
    ui->labelPatchSize->setText(details.patchSize);
    ui->labelPatches->setText(details.patches);
    ui->labelPages->setText(details.pages);
    ui->labelPageSize->setText(details.pageSize);
    ui->plainTextEditComment->clear();
    if (!details.comment.isEmpty())
        ui->plainTextEditComment->insertPlainText(details.comment);
}

void ChartDownload::receivePackage(HttpReply* reply)
{
    // Cleared first, so that a failed download does not leave the name of an earlier one behind.
    downloadedName.clear();
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        ui->pushButtonGetChart->setEnabled(true);
        return;
    }
    const QString path = Utils::GetDataFolder() + QLatin1Char('/') + packageFileName(reply->rawHeader("Content-Disposition"));
    // The unpacker opens a package by its path, so the body has to be on disk and committed before
    // it starts.
    QSaveFile package(path);
    if (!package.open(QIODevice::WriteOnly) || package.write(body) != body.size() || !package.commit()) {
        writeErrorLog(QStringLiteral("Error: ChartDownload cannot write ") + path);
        PromptService::warning(this, QString(), tr("The chart package could not be saved: %1").arg(path));
        ui->pushButtonGetChart->setEnabled(true);
        return;
    }
    const ChartArchiveResult unpacked = unpackChartArchive(path, kind);
    // The package is only a stepping stone and goes whatever the outcome of the unpacking.
    QFile::remove(path);
    bool removed = false;
    if (unpacked.complete()) {
        PromptService::information(this, QString(), tr("Target downloaded successfully"));
        QTableWidget* table = ui->tableWidgetCharts;
        // The list may have been filled anew since the request, so the remembered row is checked
        // before it is used. The name is read before removeRow deletes its item.
        if (selectedRow >= 0 && selectedRow < table->rowCount() && table->item(selectedRow, 0)) {
            downloadedName = table->item(selectedRow, 0)->text();
            table->removeRow(selectedRow);
            removed = true;
        }
    } else if (!unpacked.hasDefinition) {
        PromptService::warning(this, QString(), tr("Target information is not readable"));
    } else {
        QStringList files = unpacked.refused;
        files << unpacked.unwritten;
        PromptService::warning(this, QString(),
            tr("The chart package could not be unpacked completely. These files were not written:\n%1")
                .arg(files.join(QLatin1Char('\n'))));
    }
    ui->pushButtonGetChart->setEnabled(true);
    // The dialog is accepted only when a row was removed, which is also when downloadedName is
    // set. After an incomplete package it stays open for another try.
    if (removed)
        accept();
}
