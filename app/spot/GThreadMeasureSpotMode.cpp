/*
 * Repeats the device library's spot measurement and emits the readings until the cancel flag is
 * set.
 */
#include "spot/GThreadMeasureSpotMode.h"

#include "kandrel/errors.h"

GThreadMeasureSpotMode::GThreadMeasureSpotMode(SpotDeviceCalls& device)
    : device(device)
{
    markWaitingForPerson();
    qRegisterMetaType<SpotReading>("SpotReading");
}

void GThreadMeasureSpotMode::run()
{
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    // A flag left set by an earlier run would end the loop before its first measurement.
    device.setCancelFlag(0);
    while (device.cancelFlag() == 0) {
        device.enableEvents(0);
        const int measured = device.measureSpotMode();
        device.enableEvents(1);
        if (measured != 0)
            emit newSpotMeasurement(0, 0, QString(), device.takeReading());
    }
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}
