// A record's colour values with the device's density correction: the file readers of the formats
// layer compute them for every patch they read, so they live below them.
#include "object/ZudiruvOperations.h"
#include "colour/ColourMath.h"

int CZudiruvOperations::CalculateColorValOf(ZudiruvData& record, int illuminant, int observer)
{
    int i = 0, o = 0;
    if (!kandrel::TakeIlluminantObserver(illuminant, observer, i, o))
        return 0;
    kandrel::ComputeColourValues(i, o, record);
    Protocol.CalculateDensity(record);
    return 1;
}

void CMeasuringProtocol::CalculateDensity(ZudiruvData& record)
{
    const double factor = Owner ? Owner->corrections.s_fDensityCorrFactorA : 1.0;
    kandrel::StoreDensities(record, Caps.densityCorrectionA ? &factor : nullptr);
}
