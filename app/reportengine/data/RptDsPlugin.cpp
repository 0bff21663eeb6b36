/*
 * Serves records from a library loaded at run time, whose object is called through Qt's
 * meta-object system by method name. setProperty() reads the template element, checks the plug-in
 * name, loads the library, fetches the object from getHandle() and passes it the data and the
 * report document. The record methods then forward to that object; until there is one, the count
 * is 0 and values are empty.
 */
#include "reportengine/RptDsPlugin.h"

#include "reportengine/RptEngine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

RptDsPlugin::~RptDsPlugin()
{
    // After this the pointer from getHandle() must not be used, as the code behind it may have
    // left memory.
    if (m_library.isLoaded())
        m_library.unload();
}

QString RptDsPlugin::pluginFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

bool RptDsPlugin::isBarePluginName(const QString& name)
{
    // The colon is refused because "D:x.dll" has no slash, yet names a Windows drive. Two dots are
    // refused anywhere, so "a..b" fails as well.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char(':'));
}

void RptDsPlugin::setProperty(const QDomElement& e)
{
    plugin = e.attribute(QStringLiteral("plugin"));
    fileName = e.attribute(QStringLiteral("fileName"));
    dsName = e.attribute(QStringLiteral("name"));
    dsAliasName = e.attribute(QStringLiteral("dsAliasName"));
    // Only a CDATA section that is the first node of "Data" counts; plain text there leaves
    // dataText empty, and fileName is used instead.
    const QDomNode data = e.firstChildElement(QStringLiteral("Data")).firstChild();
    dataText = data.isCDATASection() ? data.toCDATASection().data() : QString();
    recordCount = 0;

    // Templates come from outside: a path in "plugin" would load and run any library on the disk.
    if (!isBarePluginName(plugin)) {
        qWarning() << "Report plug-in refused, not a bare file name:" << plugin;
        return;
    }
    // QDir::filePath() returns an absolute path unchanged, so the name check has to come first.
    m_library.setFileName(QDir(pluginFolder()).filePath(plugin));
    if (!m_library.load()) {
        qDebug() << "Loading failed!" << m_library.errorString();
        return;
    }
    using GetHandle = QObject* (*)();
    // The library must export getHandle with C linkage and exactly this signature: resolve() looks
    // up the plain symbol name and the cast takes the type for granted.
    const auto getHandle = reinterpret_cast<GetHandle>(m_library.resolve("getHandle"));
    if (!getHandle) {
        qDebug() << "Loading failed!" << m_library.errorString();
        return;
    }
    m_plugin = getHandle();
    if (!m_plugin)
        return;
    // Data written in the template wins over a file name. Direct calls finish before the next
    // line, so the plug-in has its data when loadXML arrives.
    if (!dataText.isEmpty())
        QMetaObject::invokeMethod(m_plugin, "setDataStr", Qt::DirectConnection, Q_ARG(QString, dataText));
    else if (!fileName.isEmpty())
        QMetaObject::invokeMethod(m_plugin, "setDataFile", Qt::DirectConnection, Q_ARG(QString, fileName));
    QMetaObject::invokeMethod(m_plugin, "loadXML", Qt::DirectConnection,
                              Q_ARG(QString, engine()->document().toString(1)));
}

int RptDsPlugin::getRecordCount()
{
    if (m_plugin) {
        int count = 0;
        // The count changes only when the call went through; a plug-in without this method leaves
        // the previous one in place.
        if (QMetaObject::invokeMethod(m_plugin, "getRecordCount", Qt::DirectConnection, Q_RETURN_ARG(int, count),
                                      Q_ARG(QString, dsAliasName)))
            recordCount = count;
    }
    return recordCount;
}

QString RptDsPlugin::getFieldValue(const QString& name, int recNo)
{
    QString value;
    if (m_plugin)
        QMetaObject::invokeMethod(m_plugin, "getValue", Qt::DirectConnection, Q_RETURN_ARG(QString, value),
                                  Q_ARG(QString, name), Q_ARG(int, recNo));
    return value;
}
