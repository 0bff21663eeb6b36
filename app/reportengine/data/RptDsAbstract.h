// A data source of a report page: records served without asking the host.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class RptEngine;

class RptDsAbstract : public QObject {
    Q_OBJECT

public:
    explicit RptDsAbstract(RptEngine* engine);

    // The stored count; RptDsPlugin overrides this to ask its plug-in on each call.
    virtual int getRecordCount() { return recordCount; }
    // Reads the template element of the source. The name hides QObject::setProperty(), hence the
    // using declaration below.
    virtual void setProperty(const QDomElement& element) = 0;
    virtual QString getFieldValue(const QString& name, int recNo) = 0;
    using QObject::setProperty;

    RptEngine* engine() const { return m_engine; }

    QString dsName;
    int recordCount = 0;
    int fieldCount = 0;
    QStringList fieldNames;
    // RptDsInline keeps its column names as row 0 here, while RptSql stores records only.
    QList<QStringList> rows;

private:
    RptEngine* m_engine;
};
