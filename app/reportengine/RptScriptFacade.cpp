/*
 * Creates the script facade as a child of the report engine, which therefore deletes it.
 */
#include "reportengine/RptScriptFacade.h"

RptScriptFacade::RptScriptFacade(RptEngine* engine)
    : QObject(engine), m_engine(engine)
{
    setObjectName(QStringLiteral("RptEngine"));
}
