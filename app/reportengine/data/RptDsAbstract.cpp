/*
 * Constructs the data source base as a child of the report engine.
 */
#include "reportengine/RptDsAbstract.h"

#include "reportengine/RptEngine.h"

RptDsAbstract::RptDsAbstract(RptEngine* engine)
    : QObject(engine), m_engine(engine)
{
}
