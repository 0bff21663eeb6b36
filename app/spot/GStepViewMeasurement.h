// The spot wizard's "View Measurement" page for jobs that came from a handheld unit: it measures
// nothing; the spots of the spot files the user opens are appended to its list.
#pragma once

#include "spot/GSpotBaseMeasurement.h"

class GStepViewMeasurement : public GSpotBaseMeasurement {
    Q_OBJECT

public:
    explicit GStepViewMeasurement(GBaseWizard* wizard);

    // Appends the spots of a native spot file; a file that cannot be read adds nothing. False then.
    bool loadSpotFile(const QString& path);

public slots:
    void BrowseMeasurementFileClicked();
};
