// What report scripts see of the report engine: its pages, nothing that prints or writes files.
#pragma once

#include "reportengine/RptEngine.h"

#include <QObject>

class RptScriptFacade : public QObject {
    Q_OBJECT
    Q_PROPERTY(PageList pageList READ pageList WRITE setPageList)

public:
    explicit RptScriptFacade(RptEngine* engine);

    Q_INVOKABLE RptPageObject* getPage(int pageNo) const { return m_engine->getPage(pageNo); }
    PageList pageList() const { return m_engine->getPageList(); }
    void setPageList(const PageList& pages) { m_engine->setPageList(pages); }

private:
    RptEngine* m_engine;
};
