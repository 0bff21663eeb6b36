// A JavaScript engine of the report engine, sharing the engine's aggregate and group lists.
#pragma once

#include <QJSEngine>
#include <QList>

class RptEngine;
struct AggregateValue;

class RptScriptEngine : public QJSEngine {
    Q_OBJECT

public:
    explicit RptScriptEngine(RptEngine* engine);

    void setAggregates(QList<AggregateValue>* values, QList<int>* groupLevel0, QList<int>* groupLevel1,
                       QList<int>* groupLevel2);
    // The report engine under "RptEngine", any other object under its object name.
    void addObject(QObject* object);

private:
    RptEngine* m_engine;
    QList<AggregateValue>* m_aggregateValues = nullptr;
    QList<int>* m_groupRecords[3] = {nullptr, nullptr, nullptr};
};
