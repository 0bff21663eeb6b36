// The device's colour values: the colour core's functions on the device's current record, with
// the device's settings.
#include "object/ZudiruvOperations.h"
#include "colour/ColourMath.h"

int CZudiruvOperations::CalculateColorVal(int illuminant, int observer)
{
    return CalculateColorValOf(measuring.s_ZudiruvData, illuminant, observer);
}

int CZudiruvOperations::CalculateColorTemperature(int illuminant, int observer)
{
    int i = 0, o = 0;
    if (!kandrel::TakeIlluminantObserver(illuminant, observer, i, o))
        return 0;
    return kandrel::ComputeColourTemperature(i, o, measuring.s_ZudiruvData);
}

void CMeasuringProtocol::CalculateDensity()
{
    CalculateDensity(Owner->measuring.s_ZudiruvData);
}
