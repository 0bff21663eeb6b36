// What report scripts see of the report engine: its pages, nothing that prints or writes files.
#pragma once

#include "reportengine/RptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>

class RptScriptFacade : public QObject {
    Q_OBJECT
    // The page objects as a script array; writing an array replaces the engine's page list.
    Q_PROPERTY(QList<QObject*> pageList READ pageList WRITE setPageList)

public:
    // One facade per script engine, so that a refused write throws in the script that made it.
    RptScriptFacade(RptEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE RptPageObject* getPage(int pageNo) const { return m_engine->getPage(pageNo); }
    QList<QObject*> pageList() const;
    void setPageList(const QList<QObject*>& pages);

private:
    RptEngine* m_engine;
    QJSEngine* m_scriptEngine;
};
