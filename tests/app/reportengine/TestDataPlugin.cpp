// A report data-source plug-in built for the tests: serves the lines of its inline data text
// ("name;value" rows, the first naming the columns) as records of the data set "people".
// When TESSORA_TEST_PLUGIN_MARKER names a file, getHandle writes it: the test sees that the
// library was loaded and run.
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QStringList>

class TestDataPlugin : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void setDataStr(QString text) { m_rows = text.trimmed().split(QLatin1Char('\n')); }
    Q_INVOKABLE void setDataFile(QString fileName) { m_dataFile = fileName; }
    Q_INVOKABLE void loadXML(QString xml) { m_sawTemplate = xml.contains(QLatin1String("<Report")); }
    Q_INVOKABLE int getRecordCount(QString alias)
    {
        return alias == QLatin1String("people") ? int(m_rows.size()) - 1 : 0;
    }
    Q_INVOKABLE QString getValue(QString column, int recNo)
    {
        if (column == QLatin1String("dataFile"))
            return m_dataFile;
        if (column == QLatin1String("sawTemplate"))
            return m_sawTemplate ? QStringLiteral("yes") : QStringLiteral("no");
        const qsizetype index = m_rows.value(0).split(QLatin1Char(';')).indexOf(column);
        if (index < 0 || recNo < 0 || recNo + 1 >= m_rows.size())
            return QString();
        return m_rows.at(recNo + 1).split(QLatin1Char(';')).value(index);
    }

private:
    QStringList m_rows;
    QString m_dataFile;
    bool m_sawTemplate = false;
};

extern "C" Q_DECL_EXPORT QObject* getHandle()
{
    const QByteArray marker = qgetenv("TESSORA_TEST_PLUGIN_MARKER");
    if (!marker.isEmpty()) {
        QFile file(QString::fromLocal8Bit(marker));
        if (file.open(QIODevice::WriteOnly))
            file.write("loaded\n");
    }
    static TestDataPlugin plugin;
    return &plugin;
}

#include "TestDataPlugin.moc"
