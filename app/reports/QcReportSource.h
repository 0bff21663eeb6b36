// What the QC report template parser asks of its owner, the QC report step: the job, the tolerance
// set, the verdict and the getters of the measurement, the criteria and the patch table.
#pragma once

#include <QString>

class Job;
class ToleranceSettings;

class QcReportSource {
public:
    enum class ToleranceText { Status, Limit };

    virtual ~QcReportSource() = default;

    // May be null.
    virtual const Job* currentJob() const = 0;
    // May be null.
    virtual const ToleranceSettings* currentToleranceSettings() const = 0;
    // 1 passed.
    virtual int overallVerdict() const = 0;
    // Patches of the owner's target record.
    virtual int patchCount() const = 0;
    virtual QString measurementCondition() const = 0;

    // Each sets `ok` false when it has no value.
    virtual QString getMeasurementDate(bool& ok) = 0;
    virtual QString getMeasurementTime(bool& ok) = 0;
    virtual QString getMeasurementDevice(bool& ok) = 0;
    virtual QString getMeasurementName(bool& ok) = 0;

    // The statistic of criterion id 0-43 as the report shows it.
    virtual QString getErrorValue(int id) = 0;
    // The status key ("GREEN", "YELLOW", "RED", "GRAY" or empty) or the limit text of a criterion.
    virtual QString getToleranceValue(ToleranceText which, int id) = 0;
    // Cell (patch, column 0-9) of the patch table.
    virtual QString getPatchValue(int patch, int column) = 0;
};
