/*
 * Scales, paints and streams the bar chart. addGraph() turns values into ratios and sets
 * m_correctValue, and paintEvent() multiplies the two to get bar heights. For streaming,
 * setParams() copies the members into dynamic properties and getParams() copies them back, so both
 * must cover the same names. GraphChart at the end only derives its minimum width from a scale and
 * the number of charts inside it.
 */
#include "reportengine/ReportChart.h"

#include "reportengine/RptColorText.h"
#include "reportengine/WidgetPropertyStream.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace reportengine {

// The order of the fields is the stored format; operator>> below has to read them in the same
// order.
QDataStream& operator<<(QDataStream& stream, const GraphParam& graph)
{
    return stream << graph.color << graph.ratio << graph.value << graph.caption << graph.firstText;
}

QDataStream& operator>>(QDataStream& stream, GraphParam& graph)
{
    return stream >> graph.color >> graph.ratio >> graph.value >> graph.caption >> graph.firstText;
}

// As a plain function it is preferred to Qt's own QList template, which would not apply the checks
// made here.
QDataStream& operator>>(QDataStream& stream, GraphParamList& list)
{
    list.clear();
    qint32 count = 0;
    stream >> count;
    if (count < 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // Nothing is reserved from count, so an overlarge count ends at the first failed read instead
    // of claiming memory up front.
    for (qint32 i = 0; i < count; ++i) {
        GraphParam graph;
        stream >> graph;
        if (stream.status() != QDataStream::Ok) {
            // A list cut short is dropped whole; the caller gets an empty list and the stream's
            // error status.
            list.clear();
            break;
        }
        list.append(graph);
    }
    return stream;
}

Chart::Chart(QWidget* parent)
    : QWidget(parent)
{
    // Registered under the bare names, without the namespace, so the types can also be found by
    // these names at run time.
    qRegisterMetaType<GraphParam>("GraphParam");
    qRegisterMetaType<GraphParamList>("GraphParamList");
    static const struct { const char* caption; float value; const char* colour; float reference; } defaults[] = {
        {"Graph 1", 150, "rgba(255,255,0,255)", 0},
        {"Graph 2", 70, "rgba(0,0,255,255)", 0},
        {"Graph 3", 220, "rgba(255,0,0,255)", 0},
        {"Graph 4", 30, "rgba(0,128,128,255)", 150},
    };
    // Each call rescales all bars, so the last reference, 150, decides. The ratios end as 1, 0.47,
    // 1.47 and 0.2, and m_correctValue as 150 / 220 = 0.68.
    for (const auto& d : defaults) {
        GraphParam graph;
        graph.caption = QString::fromLatin1(d.caption);
        graph.value = d.value;
        graph.color = colorFromString(QString::fromLatin1(d.colour));
        addGraph(graph, d.reference);
    }
}

void Chart::addGraph(const GraphParam& graph, float reference)
{
    listOfGraph.append(graph);
    float largest = 0;
    for (const GraphParam& g : listOfGraph)
        largest = std::max(largest, g.value);
    // Nothing above zero to scale against: flat bars, no division by zero.
    if (largest <= 0) {
        for (GraphParam& g : listOfGraph)
            g.ratio = 0;
        m_correctValue = 1;
        return;
    }
    const float scale = reference == 0 ? largest : reference;
    for (GraphParam& g : listOfGraph)
        g.ratio = g.value / scale;
    // Ratio times m_correctValue is 1 for the largest bar whichever reference is used: 220 / 150 *
    // 150 / 220. That makes the tallest bar fill the plot height.
    m_correctValue = reference == 0 ? 1 : reference / largest;
}

// None of these names is a declared property, so setProperty() creates dynamic ones on the widget.
void Chart::setParams()
{
    setProperty("m_caption", m_caption);
    setProperty("m_drawGrid", m_drawGrid);
    setProperty("m_drawHistory", m_drawHistory);
    setProperty("m_drawCaption", m_drawCaption);
    setProperty("m_drawGraphCaption", m_drawGraphCaption);
    setProperty("m_showPercent", m_showPercent);
    setProperty("m_autoFillData", m_autoFillData);
    setProperty("m_rightSpaceWidth", m_rightSpaceWidth);
    setProperty("m_bottomSpaceHeight", m_bottomSpaceHeight);
    setProperty("m_captionHeight", m_captionHeight);
    setProperty("m_correctValue", m_correctValue);
    setProperty("m_koefRes_h", m_koefRes_h);
    setProperty("m_koefRes_w", m_koefRes_w);
    setProperty("m_left", m_left);
    setProperty("m_top", m_top);
    setProperty("listOfGraph", QVariant::fromValue(listOfGraph));
}

// A property that was never set reads as false, 0 or empty and would overwrite the member's
// default, so setParams() has to run before this.
void Chart::getParams()
{
    m_caption = property("m_caption").toString();
    m_drawGrid = property("m_drawGrid").toBool();
    m_drawHistory = property("m_drawHistory").toBool();
    m_drawCaption = property("m_drawCaption").toBool();
    m_drawGraphCaption = property("m_drawGraphCaption").toBool();
    m_showPercent = property("m_showPercent").toBool();
    m_autoFillData = property("m_autoFillData").toBool();
    m_rightSpaceWidth = property("m_rightSpaceWidth").toInt();
    m_bottomSpaceHeight = property("m_bottomSpaceHeight").toInt();
    m_captionHeight = property("m_captionHeight").toInt();
    m_correctValue = property("m_correctValue").toFloat();
    m_koefRes_h = property("m_koefRes_h").toFloat();
    m_koefRes_w = property("m_koefRes_w").toFloat();
    m_left = property("m_left").toFloat();
    m_top = property("m_top").toFloat();
    listOfGraph = property("listOfGraph").value<GraphParamList>();
}

QDataStream& operator<<(QDataStream& stream, const Chart& chart)
{
    // The chart is const here, so setParams() is not called; call it beforehand to bring the
    // properties up to date with the members.
    writeProperties(stream, chart);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Chart& chart)
{
    // The members are taken over only after a successful read; otherwise they keep their values.
    if (readProperties(stream, chart, [&chart]() { chart.setParams(); }))
        chart.getParams();
    return stream;
}

void Chart::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    const float kh = m_koefRes_h;
    const float kw = m_koefRes_w;
    const float L = m_left;
    const float T = m_top;
    // Scaled for this paint only: storing them back would make them drift at every repaint.
    const int R = int(m_rightSpaceWidth * kw);
    const int B = int(m_bottomSpaceHeight * kh);
    const int capH = int(kh * 50);
    const int leftSpace = int(kw * 20);
    // The height of a bar with ratio 1. With the default graphs and H 260, B 10 and capH 50, it is
    // int(200 * 0.68) = 136, and the bar with ratio 1.47 comes to 199 of the 200 available.
    const int fullH = int((H - B - capH) * m_correctValue);

    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass with its own paintEvent() has to draw this primitive itself for style
    // sheet backgrounds and borders to show.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setFont(font());

    if (m_drawCaption) {
        QFont bold = painter.font();
        bold.setBold(true);
        painter.save();
        painter.setFont(bold);
        painter.drawText(QRectF(L, int(painter.fontMetrics().height() * kh) + T, W, capH), Qt::AlignHCenter | Qt::AlignTop,
                         m_caption);
        painter.restore();
    }
    const int count = int(listOfGraph.size());
    // The check avoids dividing by zero on an empty chart. The division drops the remainder: 370
    // pixels for 4 graphs give bars of 92 and leave 2 unused.
    const int barW = count > 0 ? (W - leftSpace - R) / count : 0;
    for (int i = 0; i < count; ++i) {
        const GraphParam& g = listOfGraph.at(i);
        // The height is negative because the bar grows upwards from the base line.
        painter.fillRect(QRect(leftSpace + 1 + i * barW + int(L), int(H - B - 1 + T), barW, -int(fullH * g.ratio)), g.color);
    }
    if (m_drawHistory) {
        for (int i = 0; i < count; ++i) {
            const GraphParam& g = listOfGraph.at(i);
            // Legend rows start 123 units down and are 20 apart, before scaling by kh; their place
            // does not depend on the bars.
            const int y = 123 + 20 * i;
            // The legend ends at the widget's right edge.
            painter.drawText(QRectF(W + L - R + kw * 20, (y - 3) * kh + T, R - kw * 20, kh * 20), Qt::AlignLeft,
                             QStringLiteral("         ") + g.caption);
            // The colour square lies over the leading blanks of the caption drawn above, which
            // keep the text clear of it.
            painter.fillRect(QRectF(W + L - R + kw * 25, y * kh + T, kw * 10, kh * 10), g.color);
        }
    }
    if (m_drawGraphCaption) {
        for (int i = 0; i < count; ++i) {
            const GraphParam& g = listOfGraph.at(i);
            // The percentage is relative to the scale addGraph() used, so with reference 150 a
            // value of 220 is labelled 146.7%.
            const QString label = m_showPercent ? QString::number(g.ratio * 100, 'f', 1) + QLatin1Char('%')
                                                : QString::number(g.value, 'g', 6);
            // The box is kh * 20 high and its lower edge meets the top of the bar, so the label
            // sits just above it.
            painter.drawText(QRectF(i * barW + L + 1 + leftSpace, T - fullH * g.ratio + H - kh * 20 - B, kw * 5 + barW, kh * 20),
                             Qt::AlignHCenter | Qt::AlignVCenter, label);
        }
    }
    const int baseY = int(H + T - 1 - B);
    painter.drawLine(int(leftSpace + L), baseY, int(W + L - R + kw * 20), baseY);
    painter.drawText(int(W + L - R + kw * 30), int(H + T - 1 - B + kh * 5), QStringLiteral("X"));
    painter.drawLine(int(leftSpace + L), baseY, int(leftSpace + L), int(capH + T - kh * 10));
    painter.drawText(int(leftSpace + L - kw * 2), int(capH + T - kh * 15), QStringLiteral("Y"));
    if (m_drawGrid) {
        // The lines mark quarters of ratio 1, not of the tallest bar: with fullH 136 they are 34
        // apart, and a bar with a ratio above 1 rises past the top one.
        const int step = fullH / 4;
        for (int k = 4; k >= 1; --k) {
            const int y = int(H + T - kh * 2 - B - k * step);
            painter.drawLine(int(leftSpace + L - 5), y, int(W + L - R + 5), y);
        }
    }
}

// findChildren() searches recursively, so charts nested in inner widgets count too.
int GraphChart::itemCount() const { return int(findChildren<Chart*>().size()); }

void GraphChart::scaleChanged(int value)
{
    // 120 is the neutral value: it gives scale 1.0, and 240 gives 2.0.
    m_scale = value / 120.0;
    setMinimumWidth(int(itemCount() * m_scale + 100));
    update();
}

} // namespace reportengine
