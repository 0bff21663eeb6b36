// Records of an SQL query named by the template, through a Qt SQL driver.
#pragma once

#include "reportengine/RptDsAbstract.h"

#include <QImage>
#include <QSqlDatabase>
#include <QVariant>

class QSqlQuery;
class QTextCodec;

// The connection a template describes. It carries a password: never logged.
struct SqlConnection {
    QString dsName;
    QString dbType;
    QString dbName;
    QString dbHost;
    QString dbUser;
    QString dbPassword;
    int dbPort = 0;
    QString dbConnectionName;
    QString sqlQuery;
    QString dbCoding;
    QString charsetCoding;
};

class RptSql : public RptDsAbstract {
    Q_OBJECT

public:
    using RptDsAbstract::RptDsAbstract;
    ~RptSql() override;

    void setProperty(const QDomElement& element) override;
    QString getFieldValue(const QString& name, int recNo) override;
    using QObject::setProperty;

    QImage getFieldImage(const QString& name, int recNo);
    void setConnection(const SqlConnection& connection);
    bool openQuery();

    // A character-set name that may be pasted into "set names '...'".
    static bool isSafeCoding(const QString& coding);

    const SqlConnection& connection() const { return m_connection; }

private:
    bool seekRecord(int recNo);
    QString valueText(const QVariant& value) const;

    SqlConnection m_connection;
    QSqlDatabase m_database;
    QSqlQuery* m_query = nullptr;
    // Decodes this source's byte values; the process-wide codec stays as it is.
    QTextCodec* m_codec = nullptr;
};
