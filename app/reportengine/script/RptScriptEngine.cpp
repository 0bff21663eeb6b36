/*
 * Sets up the JavaScript environment of a report: global functions, published objects and
 * evaluation with error logging. The constructor registers the pointer types, copies methods of
 * the API object into the global object and offers the facade in place of the engine. Further
 * objects are added under their objectName, and evaluateReportScript runs the text.
 */
#include "reportengine/RptScriptEngine.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptScriptFacade.h"
#include "reportengine/ScriptAPI.h"

#include <QDebug>

RptScriptEngine::RptScriptEngine(RptEngine* engine)
    : QJSEngine(engine), m_engine(engine), m_facade(new RptScriptFacade(engine, this)), m_api(new ScriptAPI(this))
{
    qRegisterMetaType<PageList>("PageList");
    qRegisterMetaType<RptEngine*>("RptEngine*");
    qRegisterMetaType<RptPageObject*>("RptPageObject*");
    qRegisterMetaType<RptBandObject*>("RptBandObject*");
    qRegisterMetaType<RptFieldObject*>("RptFieldObject*");

    QJSValue api = newQObject(m_api);
    // Script name on the left, ScriptAPI method on the right. A misspelt method compiles and
    // leaves the global undefined.
    static const struct { const char* global; const char* method; } functions[] = {
        {"SUM", "funcAggregate"},     {"QColor", "qcolorValue"},   {"Replace", "funcReplace"},
        {"Substring", "funcSubstring"}, {"ToUpper", "funcToUpper"}, {"ToLower", "funcToLower"},
        {"Frac", "funcFrac"},         {"Floor", "funcFloor"},      {"Ceil", "funcCeil"},
        {"Round", "funcRound"},       {"debug", "funcDebug"},      {"NumberToWords", "funcNumberToWords"},
    };
    for (const auto& f : functions)
        globalObject().setProperty(QString::fromLatin1(f.global), api.property(QString::fromLatin1(f.method)));
    addObject(engine);
}

// Keeps the pointers without copying, so the lists must outlive their use here, and later changes
// to them are seen.
void RptScriptEngine::setAggregates(QList<AggregateValue>* values, QList<int>* groupLevel0, QList<int>* groupLevel1,
                                    QList<int>* groupLevel2)
{
    m_aggregateValues = values;
    m_groupRecords[0] = groupLevel0;
    m_groupRecords[1] = groupLevel1;
    m_groupRecords[2] = groupLevel2;
}

// The name is read once, so set it before the call; a later rename does not move the global. A
// second object with the same name replaces the first. The object must not be null.
void RptScriptEngine::addObject(QObject* object)
{
    // A template must not reach the engine's output slots: scripts get the facade instead.
    if (object == m_engine)
        object = m_facade;
    if (object->objectName().isEmpty())
        return;
    // Published objects belong to the report, never to the script collector.
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    globalObject().setProperty(object->objectName(), newQObject(object));
}

// An error is logged and also returned, so the caller still has to test isError.
QJSValue evaluateReportScript(QJSEngine* engine, const QString& text)
{
    const QJSValue result = engine->evaluate(text, QString(), 1);
    if (result.isError())
        qDebug().noquote() << "Uncaught exception at line" << result.property(QStringLiteral("lineNumber")).toInt()
                           << ":" << result.toString();
    return result;
}
