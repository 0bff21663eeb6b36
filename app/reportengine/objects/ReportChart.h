// The report engine's bar chart: one bar per graph, a title, a legend, value labels, axes and a
// grid. Not the chart-definition record of the chart wizard: it lives in its own namespace.
#pragma once

#include <QColor>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QWidget>

namespace reportengine {

struct GraphParam {
    QColor color;
    float ratio = 0;
    float value = 0;
    QString firstText;
    QString secondText; // carried, not streamed
    QString caption;
};

typedef QList<GraphParam> GraphParamList;

QDataStream& operator<<(QDataStream& stream, const GraphParam& graph);
QDataStream& operator>>(QDataStream& stream, GraphParam& graph);
// A list's count comes from outside: a negative one is corrupt data, never an allocation size.
QDataStream& operator>>(QDataStream& stream, GraphParamList& list);

class Chart : public QWidget {
    Q_OBJECT

public:
    explicit Chart(QWidget* parent = nullptr);

    // Appends the graph and rescales every bar: against the largest value when reference is 0,
    // else against reference (the full height then shows reference / largest).
    void addGraph(const GraphParam& graph, float reference);
    void setParams();
    void getParams();

    GraphParamList listOfGraph;
    QString m_caption = QStringLiteral("Example 1");
    bool m_drawGrid = true;
    bool m_drawHistory = true;
    bool m_drawCaption = true;
    bool m_drawGraphCaption = true;
    bool m_showPercent = true;
    bool m_autoFillData = false;
    int m_rightSpaceWidth = 110;
    int m_bottomSpaceHeight = 10;
    int m_captionHeight = 0;
    float m_correctValue = 1;
    float m_koefRes_h = 1.0f;
    float m_koefRes_w = 1.0f;
    float m_left = 0;
    float m_top = 0;

    friend QDataStream& operator<<(QDataStream& stream, const Chart& chart);
    friend QDataStream& operator>>(QDataStream& stream, Chart& chart);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class GraphThread : public QObject {
    Q_OBJECT

public:
    explicit GraphThread(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void updateFinished();
};

class GraphChart : public QWidget {
    Q_OBJECT

public:
    explicit GraphChart(QWidget* parent = nullptr) : QWidget(parent) {}
    int itemCount() const;
    double horizontalScale() const { return m_scale; }

public slots:
    // Counts the Chart widgets it holds as its items.
    void scaleChanged(int value);

private:
    double m_scale = 1.0;
};

} // namespace reportengine

Q_DECLARE_METATYPE(reportengine::GraphParam)
Q_DECLARE_METATYPE(reportengine::GraphParamList)
Q_DECLARE_METATYPE(reportengine::Chart)
Q_DECLARE_METATYPE(reportengine::GraphThread)
Q_DECLARE_METATYPE(reportengine::GraphChart)
