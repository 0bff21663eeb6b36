// The first page of the image-quality wizard: the Pictal jobs listed by printer (the shared printer
// column), a new job under the chosen printer with the placeholder media name, and the PQ report of
// a selected measurement, opened when its PDF exists or made headless from the list.
#pragma once

#include "wizard/GStepJobListPrinters.h"

class GStepJobListPictal : public GStepJobListPrinters {
    Q_OBJECT

public:
    class GPictalJobsContainerFilter : public GStepJobListPrinters::PrinterJobsFilter {
    public:
        using PrinterJobsFilter::PrinterJobsFilter;
    };

    explicit GStepJobListPictal(GBaseWizard* wizard);

    // Makes the PQ report of the stored measurement <folder>/<name>.bin headless; true when its PDF
    // was written.
    bool createReport(const QString& folder, const QString& name);

protected:
    bool makeReport(const QString& folder, const QString& name) override { return createReport(folder, name); }
    // Only when the report cannot be made is the user told.
    void reportNotMade() override;
};
