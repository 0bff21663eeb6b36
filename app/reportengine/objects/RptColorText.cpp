/*
 * Converts colours to and from their template text. Reading is lenient: it takes what lies between
 * the brackets, splits it at commas and bounds each number, so any text that is not empty yields a
 * valid colour.
 */
#include "reportengine/RptColorText.h"

#include <QStringList>

QString colorToString(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor colorFromString(const QString& text)
{
    if (text.isEmpty())
        return QColor();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype start = open < 0 ? 0 : open + 1;
    const qsizetype close = text.indexOf(QLatin1Char(')'), start);
    // Without a closing bracket the rest of the text is used, so "rgba(1,2,3,4" still reads fully.
    const QString inner = text.mid(start, close < 0 ? -1 : close - start);
    const QStringList parts = inner.split(QLatin1Char(','));
    auto component = [&parts](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    QColor color;
    // setRgb would refuse components outside 0..255 and leave the colour invalid; bound them.
    color.setRgb(qBound(0, component(0), 255), qBound(0, component(1), 255),
                 qBound(0, component(2), 255), qBound(0, component(3), 255));
    return color;
}
