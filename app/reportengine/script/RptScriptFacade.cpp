/*
 * Passes pages between report scripts and the engine. Reading gives the engine's pages as plain
 * objects, writing hands a list back, and a non-empty refusal text from the engine becomes a
 * TypeError in the script.
 */
#include "reportengine/RptScriptFacade.h"

RptScriptFacade::RptScriptFacade(RptEngine* engine, QJSEngine* scriptEngine)
    : QObject(scriptEngine), m_engine(engine), m_scriptEngine(scriptEngine)
{
    setObjectName(QStringLiteral("RptEngine"));
}

QList<QObject*> RptScriptFacade::pageList() const
{
    QList<QObject*> list;
    for (RptPageObject* page : m_engine->getPageList()) {
        // The engine owns its pages; the script's collector must never take one.
        QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
        list.append(page);
    }
    return list;
}

void RptScriptFacade::setPageList(const QList<QObject*>& pages)
{
    PageList list;
    // An entry that is not a RptPageObject goes to the engine as a null pointer, so the other
    // pages keep their positions.
    for (QObject* entry : pages)
        list.append(qobject_cast<RptPageObject*>(entry));
    const QString refusal = m_engine->setPageList(list);
    if (!refusal.isEmpty())
        m_scriptEngine->throwError(QJSValue::TypeError, refusal);
}
