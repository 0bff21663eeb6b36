// The online charts dialog: lists the repository's charts that the job kind lacks or holds only in
// an older version, shows the details of the selected one, and downloads and unpacks its package
// into the kind's folders.
#pragma once

#include "web/OnlineChartDocuments.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class HttpClient;
class HttpReply;
class Ui_ChartDownload;

class ChartDownload : public QDialog {
    Q_OBJECT

public:
    static constexpr int ChartIdRole = 99;

    // local: the kind's collection's charts (names and dates); kind: 3 chart, 4 VLT, 7 Pictal.
    ChartDownload(const QList<LocalChart>& local, int kind, QWidget* parent = nullptr);
    ~ChartDownload() override;

    // Asks the repository for its list; the dialog fills itself when the answer comes.
    void requestChartList();

    // After the dialog: the new charts not downloaded, and the chart that was.
    int chartsLeft() const;
    QString downloadedChartName() const { return downloadedName; }

    Ui_ChartDownload* form() const { return ui.get(); }

    // "chart", "vlt", "pictal" or empty, as the repository names the kind.
    static QString chartTypeOf(int kind);
    // The base name of the quoted file name of a Content-Disposition header; "unamed.zip" without one.
    static QString packageFileName(const QByteArray& contentDisposition);

public slots:
    void ReplyFinished(HttpReply* reply);
    void OnDownloadChart();
    void chartChanged();

private:
    void post(const QList<QPair<QString, QString>>& fields);
    void showList(const QList<OnlineChart>& charts);
    void showDetails(const OnlineChartDetails& details);
    void receivePackage(HttpReply* reply);
    // The first selected row's chart id; empty without a selection.
    QString selectedChartId(int* row = nullptr) const;

    std::unique_ptr<Ui_ChartDownload> ui;
    QList<LocalChart> local;
    int kind;
    HttpClient* manager;
    QPointer<HttpReply> packageReply;
    int selectedRow = -1;
    QString downloadedName;
};
