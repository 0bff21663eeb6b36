// A report host for the tests: answers the engine's questions from tables, as the report steps do.
#pragma once

#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>

// Answers the engine's setDSInfo and setValue signals from two functions that a test supplies and
// may replace between runs, while recording how often each field was asked for and which sheets
// were announced.
class ReportHost {
public:
    // The connections hold this, so the host must stay in place and alive while the engine can
    // still send signals.
    explicit ReportHost(RptEngine& engine)
    {
        QObject::connect(&engine, &RptEngine::setDSInfo, [this](DataSetInfo& info) {
            // Without a function the data set is reported as empty.
            info.recordCount = recordCount ? recordCount(info) : 0;
        });
        QObject::connect(&engine, &RptEngine::setValue,
                         [this](int recNo, const QString& name, QVariant& value, int page) {
                             // Counted before the lookup, so requests are recorded even when no
                             // function is set; the value then stays as the engine passed it.
                             ++asked[name];
                             if (values)
                                 value = values(recNo, name, page);
                         });
        QObject::connect(&engine, &RptEngine::newPage, [this](int page) { newPages.append(page); });
    }

    std::function<int(const DataSetInfo&)> recordCount;
    std::function<QVariant(int recNo, const QString& name, int page)> values;
    QHash<QString, int> asked;
    QList<int> newPages;
};
