// The charts repository's answers: the chart list (which repository charts are new here) and the
// details of one chart, as the online chart dialog shows them.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class QDomDocument;

// A chart of a local collection: its name in lower case and its date.
struct LocalChart {
    QString name;
    QDate date;
};

struct OnlineChart {
    QString name; // as sent
    QString date; // as sent (yyyy-MM-dd)
    QString id;   // the value to send as "chartID"
};

// The "action" attribute of a "response" document; empty for any other root.
QString onlineChartAction(const QDomDocument& document);

// The listed charts that the local ones lack, or hold only with an earlier date (names compared in
// lower case), in document order. Empty when the document is no "listcharts" response.
std::optional<QList<OnlineChart>> newOnlineCharts(const QDomDocument& document, const QList<LocalChart>& local);

// The values of the details dialog; "-" where the document says nothing.
struct OnlineChartDetails {
    QString version = QStringLiteral("-");
    QString devices = QStringLiteral("-");
    QString patchSize = QStringLiteral("-");
    QString patches = QStringLiteral("-");
    QString pages = QStringLiteral("-");
    QString pageSize = QStringLiteral("-");
    QString comment;
};

// Empty when the document is no "chartinfo" response.
std::optional<OnlineChartDetails> onlineChartDetails(const QDomDocument& document);

// "w mm x h mm" with two decimals, from millimetres.
QString millimetreSize(double width, double height);
