// The report engine is a plugin beside the report library, loaded when a report is first made: Qt's
// script, SQL and printing modules, which only the engine needs, stay out of the program's start.
#pragma once

#include <QString>

class ReportEngineFactory;

namespace ReportEngineModule {

// The engine's factory, loaded on the first call and kept; null when the plugin could not be loaded.
ReportEngineFactory* factory();
// Why factory() is null, in the user's words with the loader's reason.
QString error();

// What loading the plugin at `path` gives: its factory, or why there is none (also logged).
struct Loaded {
    ReportEngineFactory* factory = nullptr;
    QString error;
};
Loaded loadPlugin(const QString& path);

} // namespace ReportEngineModule
