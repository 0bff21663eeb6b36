// Records served by a plug-in library from the program's own plug-in folder.
#pragma once

#include "reportengine/RptDsAbstract.h"

#include <QLibrary>

class RptDsPlugin : public RptDsAbstract {
    Q_OBJECT

public:
    using RptDsAbstract::RptDsAbstract;
    ~RptDsPlugin() override;

    void setProperty(const QDomElement& element) override;
    int getRecordCount() override;
    QString getFieldValue(const QString& name, int recNo) override;
    using QObject::setProperty;

    // The folder report plug-ins are loaded from: "plugins" beside the program.
    static QString pluginFolder();
    // A template names a plug-in by its bare file name; anything that could leave the folder is refused.
    static bool isBarePluginName(const QString& name);

    QString plugin;
    QString fileName;
    QString dsAliasName;
    QString dataText;

private:
    QLibrary m_library;
    QObject* m_plugin = nullptr;
};
