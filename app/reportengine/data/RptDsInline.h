// Records written into the template: the first "Row" names the columns, the others are records.
#pragma once

#include "reportengine/RptDsAbstract.h"

class RptDsInline : public RptDsAbstract {
    Q_OBJECT

public:
    using RptDsAbstract::RptDsAbstract;

    void setProperty(const QDomElement& element) override;
    QString getFieldValue(const QString& name, int recNo) override;
    using QObject::setProperty;
};
