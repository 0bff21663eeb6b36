/*
 * Registers the report engine's types with Qt's meta-type system under fixed names, so that code
 * holding only a name can look up the type.
 */
#include "reportengine/DormantWidgets.h"

void registerReportEngineTypes()
{
    qRegisterMetaType<BarCode>("BarCode");
    // The names leave out the namespace, so that "Chart" finds reportengine::Chart.
    qRegisterMetaType<reportengine::Chart>("Chart");
    qRegisterMetaType<reportengine::GraphParam>("GraphParam");
    qRegisterMetaType<reportengine::GraphParamList>("GraphParamList");
    qRegisterMetaType<reportengine::GraphThread>("GraphThread");
    qRegisterMetaType<reportengine::GraphChart>("GraphChart");
    qRegisterMetaType<KeyFilter>("KeyFilter");
    qRegisterMetaType<SQLHighlighter>("SQLHighlighter");
    qRegisterMetaType<ItemDelegate>("ItemDelegate");
    qRegisterMetaType<DigDelegate>("DigDelegate");
    qRegisterMetaType<CalendarDelegate>("CalendarDelegate");
    qRegisterMetaType<SpinDelegate>("SpinDelegate");
    qRegisterMetaType<BtnDelegate>("BtnDelegate");
    qRegisterMetaType<TableWidgetToHtml>("TableWidgetToHtml");
}
