// A record's colour values with the device's density correction: the file readers of the formats
// layer compute them for every patch they read, so they live below them.
#include "object/ZudiruvOperations.h"
#include "colour/ColourMath.h"

int CZudiruvOperations::CalculateColorValOf(ZudiruvData& record, int illuminant, int observer)
{
    double factor = 1.0;
    return kandrel::ComputeColourValuesAndDensities(illuminant, observer, record,
                                                    Protocol.HighDensityFactorA(factor)) ? 1 : 0;
}

void CMeasuringProtocol::CalculateDensity(ZudiruvData& record)
{
    double factor = 1.0;
    kandrel::StoreDensities(record, HighDensityFactorA(factor));
}

const double* CMeasuringProtocol::HighDensityFactorA(double& factor) const
{
    factor = Owner ? Owner->s_fDensityCorrFactorA : 1.0;
    return Caps.densityCorrectionA ? &factor : nullptr;
}
