// The program's plugins (the report engine, the gamut drawing) ship beside the report library, as
// the device library's engines ship beside it.
#pragma once

#include <QPluginLoader>
#include <QString>

// The path of the plugin file `fileName` beside the report library loaded in this process.
QString programPluginPath(const QString& fileName);

// The plugin at `path` as its interface `Interface`, or null with `reason` saying why: the file
// could not be loaded (Qt's words), or it is another plugin than this program's `what`.
template <class Interface>
Interface* loadProgramPlugin(const QString& path, const QString& what, QString& reason)
{
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    if (auto* found = qobject_cast<Interface*>(instance))
        return found;
    reason = instance ? QStringLiteral("%1 is not this program's %2").arg(path, what)
                      : QStringLiteral("%1: %2").arg(path, loader.errorString());
    return nullptr;
}
