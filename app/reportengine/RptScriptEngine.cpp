/*
 * Builds a JavaScript engine whose global object carries the report engine and any other QObject
 * handed to addObject(). The constructor publishes the report engine itself, while setAggregates()
 * keeps only pointers, so the caller's lists must stay alive as long as they are used here.
 */
#include "reportengine/RptScriptEngine.h"

#include "reportengine/RptEngine.h"

RptScriptEngine::RptScriptEngine(RptEngine* engine)
    : QJSEngine(engine), m_engine(engine)
{
    // Needs m_engine to be set already, since addObject() recognises the report engine by
    // comparing pointers.
    addObject(engine);
}

void RptScriptEngine::setAggregates(QList<AggregateValue>* values, QList<int>* groupLevel0,
                                    QList<int>* groupLevel1, QList<int>* groupLevel2)
{
    m_aggregateValues = values;
    m_groupRecords[0] = groupLevel0;
    m_groupRecords[1] = groupLevel1;
    m_groupRecords[2] = groupLevel2;
}

void RptScriptEngine::addObject(QObject* object)
{
    const QString name = object == m_engine ? QStringLiteral("RptEngine") : object->objectName();
    // Published objects belong to the report, never to the script collector.
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    globalObject().setProperty(name, newQObject(object));
}
