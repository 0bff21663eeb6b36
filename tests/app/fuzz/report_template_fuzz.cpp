// Fuzz target of the report engine's templates: any bytes, read through RptEngine::loadReport as the
// report steps load a template; the text of every field of a loaded template is then filled as the
// print run fills it, its variables asked of the host (formulas and the template's script are not
// run: a template may compute as long as it likes, and data sources are not opened).
#include "QtFuzzHome.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptPageObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessora::fuzz;
    startQt();
    RptEngine engine;
    QObject::connect(&engine, &RptEngine::setValue,
                     [](int recNo, const QString& name, QVariant& value, int) { value = name + QString::number(recNo); });
    if (!engine.loadReport(inputPath("report.xml", data, size)))
        return 0;
    for (RptPageObject* page : engine.getPageList())
        for (RptBandObject* band : std::as_const(page->bandList))
            for (RptFieldObject* field : std::as_const(band->fieldList))
                engine.evaluateFieldText(band, field->value, true, true, field->format, field->inputFormat);
    return 0;
}
