// What the layers above give the device to call: the client's patch progressor (set by the
// exports) and the measurement-condition switch that formats call but control does (set where the
// device is built, api/DeviceLifetime.cpp).
#pragma once

#include "kandrel/callbacks.h"
#include "kandrel/records.h"

class CZudiruvOperations;

struct DeviceHandlers {
    ZudiruvProgressor Progressor = nullptr;
    // The exchange formats write a three-condition target condition by condition, but switching is
    // control's work: the layer that builds the device gives the switch, and formats call it here
    // (0 when none was given).
    int (*ConditionSwitch)(CZudiruvOperations& device, ZudiruvTarget* target, int condition) = nullptr;
};
