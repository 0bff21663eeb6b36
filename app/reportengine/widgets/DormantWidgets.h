// Registers the report engine's widgets and helpers that templates and tools create by name.
#pragma once

#include "reportengine/BarCode.h"
#include "reportengine/ItemDelegates.h"
#include "reportengine/KeyFilter.h"
#include "reportengine/ReportChart.h"
#include "reportengine/SQLHighlighter.h"
#include "reportengine/TableWidgetToHtml.h"

Q_DECLARE_METATYPE(KeyFilter)
Q_DECLARE_METATYPE(SQLHighlighter)
Q_DECLARE_METATYPE(ItemDelegate)
Q_DECLARE_METATYPE(DigDelegate)
Q_DECLARE_METATYPE(CalendarDelegate)
Q_DECLARE_METATYPE(SpinDelegate)
Q_DECLARE_METATYPE(BtnDelegate)
Q_DECLARE_METATYPE(TableWidgetToHtml)

// The names: "BarCode", "Chart", "GraphParam", "GraphParamList", "GraphThread", "GraphChart",
// "KeyFilter", "SQLHighlighter", "ItemDelegate", "DigDelegate", "CalendarDelegate", "SpinDelegate",
// "BtnDelegate", "TableWidgetToHtml". Safe to call more than once.
void registerReportEngineTypes();
