// The report script: every field published under its name, variables filled in, then evaluated.
#include "reportengine/RptEngine.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptScriptEngine.h"

#include <QDebug>

void RptEngine::runScript()
{
    RptScriptEngine* engine = m_scriptEngines[0];
    // Two fields with the same object name share one global: the one met later in page, band and
    // field order replaces the earlier.
    for (RptPageObject* page : pageList)
        for (RptBandObject* band : page->bandList)
            for (RptFieldObject* field : band->fieldList)
                engine->addObject(field);
    // Variables are searched for in the expanded text, so one that the expansion brings in is
    // replaced too.
    QString text = expandFieldText(m_script, QString());
    for (const QString& variable : findVariables(text))
        text.replace(variable, getVariableValue(variable));
    qDebug() << "starting evaluate";
    evaluateReportScript(engine, text);
}
