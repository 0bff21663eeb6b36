/*
 * Runs the template's SQL statement over a Qt database connection and holds the result twice: as
 * text in rows, and as an open query that can be repositioned. setProperty() or setConnection()
 * must come first, then openQuery(), and only then can fields be read. getFieldValue() and
 * getFieldImage() move the one shared m_query through seekRecord() before they read a column. Text
 * passes through valueText(), which uses the codec chosen by openQuery().
 */
#include "reportengine/RptSql.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>

// The destructor body runs before the members are destroyed, so the query goes before the
// m_database it was made from.
RptSql::~RptSql() { delete m_query; }

bool RptSql::isSafeCoding(const QString& coding)
{
    // Quotes, blanks and semicolons are outside the class, so a name cannot end the quoted text it
    // is pasted into: "utf8mb4" matches, "utf8'" does not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{1,32}$"));
    return pattern.match(coding).hasMatch();
}

void RptSql::setProperty(const QDomElement& e)
{
    SqlConnection connection;
    connection.dsName = e.attribute(QStringLiteral("name"));
    connection.dbType = e.attribute(QStringLiteral("dbType"));
    connection.dbName = e.attribute(QStringLiteral("dbName"));
    connection.dbHost = e.attribute(QStringLiteral("dbHost"));
    connection.dbUser = e.attribute(QStringLiteral("dbUser"));
    connection.dbPassword = e.attribute(QStringLiteral("dbPassword"));
    connection.dbCoding = e.attribute(QStringLiteral("dbCoding"));
    connection.charsetCoding = e.attribute(QStringLiteral("charsetCoding"));
    // A missing or non-numeric port becomes 0, and setConnection() then leaves the driver's
    // default port in place.
    connection.dbPort = e.attribute(QStringLiteral("dbPort")).toInt();
    connection.dbConnectionName = e.attribute(QStringLiteral("dbConnectionName"));
    connection.sqlQuery = e.text().trimmed();
    dsName = connection.dsName;
    setConnection(connection);
}

void RptSql::setConnection(const SqlConnection& connection)
{
    m_connection = connection;
    // Without a name this becomes the application's default connection. Either way addDatabase()
    // replaces a connection already registered under the same name.
    m_database = connection.dbConnectionName.isEmpty()
        ? QSqlDatabase::addDatabase(connection.dbType)
        : QSqlDatabase::addDatabase(connection.dbType, connection.dbConnectionName);
    m_database.setDatabaseName(connection.dbName);
    m_database.setHostName(connection.dbHost);
    m_database.setUserName(connection.dbUser);
    m_database.setPassword(connection.dbPassword);
    if (connection.dbPort != 0)
        m_database.setPort(connection.dbPort);
    setObjectName(connection.dsName);
    dsName = connection.dsName;
}

bool RptSql::openQuery()
{
    // A failed open is only logged here; the exec() of the report's statement then fails too and
    // makes the method return false.
    if (m_database.open())
        qDebug() << "open DB";
    else
        qDebug() << "Failed open DB" << m_database.lastError().text();
    delete m_query;
    m_query = new QSqlQuery(m_database);

    const QString& coding = m_connection.dbCoding;
    // The setting belongs to the session, so it must run before the report's own statement to have
    // an effect on its result.
    if (!coding.isEmpty() && m_database.driverName().contains(QLatin1String("MYSQL"))) {
        if (isSafeCoding(coding))
            m_query->exec(QStringLiteral("set names '%1'").arg(coding));
        else
            qWarning() << "Report data source" << dsName << ": character set name refused, \"set names\" skipped";
    }
    // Cleared first, so that opening again with another charset does not keep the old codec. Qt
    // owns the codec objects; they must not be deleted here.
    m_codec = nullptr;
    if (!m_connection.charsetCoding.isEmpty()) {
        m_codec = QTextCodec::codecForName(m_connection.charsetCoding.toLatin1());
        if (!m_codec)
            qWarning() << "Report data source" << dsName << ": unknown charsetCoding" << m_connection.charsetCoding;
    }

    if (!m_query->exec(m_connection.sqlQuery)) {
        qDebug() << m_query->lastError().text();
        return false;
    }
    rows.clear();
    fieldNames.clear();
    recordCount = 0;
    // The position of the last record gives the count without relying on the driver to report a
    // size: at() is 9 for ten records. On an empty result last() fails, leaving the count at 0 and
    // the field names empty.
    if (m_query->isActive() && m_query->isSelect() && m_query->last()) {
        recordCount = m_query->at() + 1;
        const QSqlRecord record = m_query->record();
        for (int i = 0; i < record.count(); ++i)
            fieldNames.append(record.fieldName(i));
        m_query->seek(0);
        for (int n = 0; n < recordCount; ++n) {
            QStringList row;
            for (int i = 0; i < record.count(); ++i)
                row.append(valueText(m_query->value(i)));
            rows.append(row);
            m_query->next();
        }
        // The final next() of the loop has moved past the last record, so the query is put back on
        // the first one.
        m_query->seek(0);
    }
    return true;
}

QString RptSql::valueText(const QVariant& value) const
{
    // Only byte values are decoded; text the driver already delivers as a string must not be
    // decoded a second time.
    if (m_codec && value.typeId() == QMetaType::QByteArray)
        return m_codec->toUnicode(value.toByteArray());
    return value.toString();
}

bool RptSql::seekRecord(int recNo)
{
    if (!m_query || !m_query->isActive()) {
        qDebug() << "Query is not active";
        return false;
    }
    // Records count from 0: with recordCount 3, numbers 0 to 2 are accepted and 3 is refused.
    if (recNo < 0 || recNo >= recordCount) {
        qDebug() << "recNo more than recordCount";
        return false;
    }
    return m_query->seek(recNo);
}

QString RptSql::getFieldValue(const QString& name, int recNo)
{
    if (!m_query || !m_query->isActive()) {
        qDebug() << "Query is not active";
        return QString();
    }
    if (name == QLatin1String("fieldName"))
        return QStringLiteral("as");
    if (!seekRecord(recNo))
        return QString();
    const int column = m_query->record().indexOf(name);
    return column < 0 ? QString() : valueText(m_query->value(column));
}

QImage RptSql::getFieldImage(const QString& name, int recNo)
{
    if (!seekRecord(recNo))
        return QImage();
    const int column = m_query->record().indexOf(name);
    // The raw bytes are used rather than valueText(), since decoding them as text would ruin the
    // picture data. Bytes in no known image format give a null image.
    return column < 0 ? QImage() : QImage::fromData(m_query->value(column).toByteArray());
}
