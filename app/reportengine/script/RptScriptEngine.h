// A JavaScript engine of the report engine, with the report's global functions and the engine's
// aggregate and group lists.
#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QList>

class RptEngine;
class RptScriptFacade;
class ScriptAPI;
struct AggregateValue;

class RptScriptEngine : public QJSEngine {
    Q_OBJECT

public:
    explicit RptScriptEngine(RptEngine* engine);

    void setAggregates(QList<AggregateValue>* values, QList<int>* groupLevel0, QList<int>* groupLevel1,
                       QList<int>* groupLevel2);
    // The report engine under "RptEngine" (seen through its script facade), any other object
    // under its object name.
    void addObject(QObject* object);

    QList<AggregateValue>* aggregateValues() const { return m_aggregateValues; }
    QList<int>* groupRecords(int level) const { return m_groupRecords[level]; }

private:
    RptEngine* m_engine;
    RptScriptFacade* m_facade;
    ScriptAPI* m_api;
    QList<AggregateValue>* m_aggregateValues = nullptr;
    QList<int>* m_groupRecords[3] = {nullptr, nullptr, nullptr};
};

// Evaluates a script text; errors go to the debug log as "Uncaught exception at line N: ...".
QJSValue evaluateReportScript(QJSEngine* engine, const QString& text);
