// The report script: every field published under its name, variables filled in, then evaluated.
#include "reportengine/RptEngine.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptScriptEngine.h"

#include <QDebug>

void RptEngine::runScript()
{
    RptScriptEngine* engine = m_scriptEngines[0];
    for (RptPageObject* page : pageList)
        for (RptBandObject* band : page->bandList)
            for (RptFieldObject* field : band->fieldList)
                engine->addObject(field);
    // Values the host gives are data in the script, never code of it.
    const QString text = substituteVariables(expandFieldText(m_script, QString()));
    qDebug() << "starting evaluate";
    evaluateReportScript(engine, text);
}
