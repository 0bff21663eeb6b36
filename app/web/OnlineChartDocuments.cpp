/*
 * Turns the repository's XML answers into values for the online chart dialog. Both readers first
 * check the root's action and return nothing for a different response, then walk the root's direct
 * child elements. The list reader compares each chart with the local ones; the details reader
 * matches each element's name against small tables and fills the fields it finds, leaving the rest
 * at their defaults.
 */
#include "web/OnlineChartDocuments.h"

#include <QDomDocument>
#include <QDomElement>

#include <cmath>

namespace {

QList<QDomElement> childElements(const QDomElement& parent)
{
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child;
    return children;
}

// A micrometre value of the document as millimetres; empty when it is missing or no number.
std::optional<double> millimetres(const QString& micrometres)
{
    bool ok = false;
    const double value = micrometres.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value / 1000.0;
}

} // namespace

QString onlineChartAction(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    return root.tagName() == QLatin1String("response") ? root.attribute(QStringLiteral("action")) : QString();
}

std::optional<QList<OnlineChart>> newOnlineCharts(const QDomDocument& document, const QList<LocalChart>& local)
{
    if (onlineChartAction(document) != QLatin1String("listcharts"))
        return std::nullopt;
    QList<OnlineChart> charts;
    for (const QDomElement& element : childElements(document.documentElement())) {
        const OnlineChart chart{element.attribute(QStringLiteral("name")), element.attribute(QStringLiteral("date")),
            element.attribute(QStringLiteral("id"))};
        const QString name = chart.name.toLower();
        const QDate date = QDate::fromString(chart.date, QStringLiteral("yyyy-MM-dd"));
        // Both dates must parse before a local chart can hide a listed one. Local 2021-03-01 hides
        // listed 2021-02-10, but an unreadable date on either side keeps the chart in the result.
        bool current = false;
        for (const LocalChart& mine : local)
            if (mine.name.toLower() == name && mine.date.isValid() && date.isValid() && mine.date >= date)
                current = true;
        if (!current)
            charts << chart;
    }
    return charts;
}

std::optional<OnlineChartDetails> onlineChartDetails(const QDomDocument& document)
{
    if (onlineChartAction(document) != QLatin1String("chartinfo"))
        return std::nullopt;
    OnlineChartDetails details;
    QStringList devices;
    std::optional<double> patchX, patchY, pageX, pageY;
    // Each row sets exactly one of the two pointers, which decides below whether the value is
    // copied as text or converted to a number.
    const struct {
        const char* key;
        QString* text;
        std::optional<double>* millimetres;
    } fields[] = {
        {"targetversion", &details.version, nullptr},
        {"numberofpatches", &details.patches, nullptr},
        {"numberofpages", &details.pages, nullptr},
        {"patchsizex", nullptr, &patchX},
        {"patchsizey", nullptr, &patchY},
        {"pagesize.x", nullptr, &pageX},
        {"pagesize.y", nullptr, &pageY},
    };
    static const struct {
        const char* key;
        const char* name;
    } deviceKeys[] = {{"deviceqmx", "QMX"}, {"devicepivra", "Pivra"}, {"devicenox", "Zudiruvnox"}};
    for (const QDomElement& element : childElements(document.documentElement())) {
        const QString key = element.attribute(QStringLiteral("name")).toLower();
        const QString value = element.attribute(QStringLiteral("value"));
        // Anything but exactly "0" lists the device, even an empty or missing value.
        for (const auto& device : deviceKeys)
            if (key == QLatin1String(device.key) && value != QLatin1String("0"))
                devices << QString::fromLatin1(device.name);
        for (const auto& field : fields) {
            if (key != QLatin1String(field.key))
                continue;
            if (field.text)
                *field.text = value;
            else
                *field.millimetres = millimetres(value);
        }
        // Several comment elements are joined without a separator, whereas a repeated table field
        // keeps its last value.
        if (key == QLatin1String("comment"))
            details.comment += value;
    }
    if (!devices.isEmpty())
        details.devices = devices.join(QStringLiteral("; "));
    // A size needs both numbers; with one missing it stays "-".
    if (patchX && patchY)
        details.patchSize = millimetreSize(*patchX, *patchY);
    if (pageX && pageY)
        details.pageSize = millimetreSize(*pageX, *pageY);
    return details;
}

QString millimetreSize(double width, double height)
{
    // 210 and 297 give "210.00 mm x 297.00 mm".
    return QStringLiteral("%1 mm x %2 mm").arg(width, 0, 'f', 2).arg(height, 0, 'f', 2);
}
