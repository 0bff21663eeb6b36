// The program's plugins (the report engine, the gamut drawing) ship beside the report library, as
// the device library's engines ship beside it.
#pragma once

#include <QString>

// The path of the plugin file `fileName` beside the report library loaded in this process.
QString programPluginPath(const QString& fileName);
