// Spot mode of handheld and vq units: the operator takes each reading at the unit, and this worker
// waits for them in the device library, one after the other, until the cancel flag stops it.
#pragma once

#include "spot/SpotDeviceCalls.h"

#include "foundation/GThread.h"

class GThreadMeasureSpotMode : public GThread {
    Q_OBJECT

public:
    explicit GThreadMeasureSpotMode(SpotDeviceCalls& device = deviceLibrarySpotCalls());

signals:
    // Position 0, 0 and no name: the page gives the default name. The reading is copied here, before
    // the next one can replace it in the library.
    void newSpotMeasurement(int x, int y, QString name, SpotReading reading);

protected:
    void run() override;

private:
    SpotDeviceCalls& device;
};
