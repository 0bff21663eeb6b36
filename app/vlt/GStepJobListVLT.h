// The first page of the output-control wizard: the VLT jobs listed by printer (the shared printer
// column), a new job under the chosen printer with the placeholder media name, and the QC report
// of a selected measurement, opened when its PDF exists or made headless from the list.
#pragma once

#include "wizard/GStepJobListPrinters.h"

#include <functional>

class GStepJobListVLT : public GStepJobListPrinters {
    Q_OBJECT

public:
    class GVLTJobsContainerFilter : public GStepJobListPrinters::PrinterJobsFilter {
    public:
        using PrinterJobsFilter::PrinterJobsFilter;
    };

    explicit GStepJobListVLT(GBaseWizard* wizard);

    // Makes the QC report of the stored measurement <folder>/<name>.bin headless.
    void createQCReport(const QString& folder, const QString& name);

    // Runs the headless report of a job on its measurement file ("<name>.bin") and measurement
    // condition; the default is the QC report step without user interface.
    using ReportRunner = std::function<void(GBaseWizard* wizard, Job* job, const QString& measurementFile,
        const QString& measurementCondition)>;
    static void setReportRunner(ReportRunner runner);

protected:
    bool makeReport(const QString& folder, const QString& name) override;
    // A new job's record follows its chart settings.
    void prepareNewJob(Job& job) override;
};
